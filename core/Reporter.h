// The narrow door through which the engine, the configuration and the install flow report to
// telemetry. The telemetry singleton implements it and installs itself with SetReporter;
// before that (and in tests that install RecordingReporter) reports go elsewhere.
// Reports never change the flow: results are only ever logged.
#pragma once

#include <map>
#include <string>

namespace core {

class Reporter {
 public:
  virtual ~Reporter() = default;

  virtual int AddEvent(const char* category, const char* action, const char* label, bool wait) = 0;
  virtual int AddUserLog_funnel(std::string category, std::string action, int step, std::string label,
                                std::string coreFunction, std::string eventType, bool wait, bool kit) = 0;
  virtual int AddUserLog_funnelEx(std::string category, std::string action,
                                  std::map<std::string, std::string> pairs, bool wait, bool kit) = 0;
  virtual int AddUserLog_funnelPair(bool wait, bool kit, std::string category, std::string action,
                                    std::string key, std::string value) = 0;

  // Run facts kept by telemetry for its own reports.
  virtual void SetDownloaderConfig(int value) = 0;  // `Downloader_config` of the server answer
  virtual void SetLogFilePath(const std::string& path) = 0;
  virtual void SetPackageUrl(const std::string& url) = 0;
};

// The installed reporter; a reporter that drops everything when none is installed.
Reporter& CurrentReporter();
// Installs `reporter` (nullptr: back to dropping). The caller keeps ownership and must keep
// it alive while any thread may report.
void SetReporter(Reporter* reporter);

}  // namespace core
