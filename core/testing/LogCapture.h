// Records the message text (the "%msg" part) of every line written to the program log while
// it lives, so a test can assert exact log lines. One capture at a time per process.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "log/Log.h"

namespace core::testing {

class LogCapture {
 public:
  LogCapture() {
    {
      std::lock_guard<std::mutex> lock(Sink::Mutex());
      Sink::Lines().clear();
    }
    el::Helpers::installLogDispatchCallback<Sink>(kId);
  }
  ~LogCapture() { el::Helpers::uninstallLogDispatchCallback<Sink>(kId); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(Sink::Mutex());
    return Sink::Lines();
  }
  void clear() {
    std::lock_guard<std::mutex> lock(Sink::Mutex());
    Sink::Lines().clear();
  }
  bool contains(const std::string& line) const {
    auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Lines that start with `prefix`, in order.
  std::vector<std::string> startingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : lines())
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }

 private:
  static constexpr const char* kId = "core-testing-log-capture";
  class Sink : public el::LogDispatchCallback {
   public:
    static std::mutex& Mutex() {
      static std::mutex mutex;
      return mutex;
    }
    static std::vector<std::string>& Lines() {
      static std::vector<std::string> lines;
      return lines;
    }

   protected:
    void handle(const el::LogDispatchData* data) override {
      std::lock_guard<std::mutex> lock(Mutex());
      Lines().push_back(data->logMessage()->message());
    }
  };
};

}  // namespace core::testing
