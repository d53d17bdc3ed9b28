// A Reporter for tests: installs itself for its lifetime and records every report in order.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/Reporter.h"

namespace core::testing {

struct RecordedReport {
  std::string kind;  // "event", "funnel", "funnelEx", "pair"
  std::string category, action, label;
  std::map<std::string, std::string> pairs;  // funnelEx / pair
  int step = 0;
  bool wait = false;
};

class RecordingReporter : public Reporter {
 public:
  RecordingReporter() { SetReporter(this); }
  ~RecordingReporter() override { SetReporter(nullptr); }

  int AddEvent(const char* category, const char* action, const char* label, bool wait) override {
    return Add({"event", category, action, label, {}, 0, wait});
  }
  int AddUserLog_funnel(std::string category, std::string action, int step, std::string label, std::string,
                        std::string, bool wait, bool) override {
    return Add({"funnel", category, action, label, {}, step, wait});
  }
  int AddUserLog_funnelEx(std::string category, std::string action, std::map<std::string, std::string> pairs,
                          bool wait, bool) override {
    return Add({"funnelEx", category, action, "", pairs, 0, wait});
  }
  int AddUserLog_funnelPair(bool wait, bool, std::string category, std::string action, std::string key,
                            std::string value) override {
    return Add({"pair", category, action, "", {{key, value}}, 0, wait});
  }
  void SetDownloaderConfig(int value) override { std::lock_guard<std::mutex> l(mutex_); downloaderConfig = value; }
  void SetLogFilePath(const std::string& path) override { std::lock_guard<std::mutex> l(mutex_); logFilePath = path; }
  void SetPackageUrl(const std::string& url) override { std::lock_guard<std::mutex> l(mutex_); packageUrl = url; }

  std::vector<RecordedReport> reports() const {
    std::lock_guard<std::mutex> l(mutex_);
    return reports_;
  }
  // "category/action/label" of every AddEvent, in order.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& r : reports())
      if (r.kind == "event") out.push_back(r.category + "/" + r.action + "/" + r.label);
    return out;
  }

  int downloaderConfig = 0;
  std::string logFilePath, packageUrl;

 private:
  int Add(RecordedReport report) {
    std::lock_guard<std::mutex> l(mutex_);
    reports_.push_back(std::move(report));
    return 0;
  }
  mutable std::mutex mutex_;
  std::vector<RecordedReport> reports_;
};

}  // namespace core::testing
