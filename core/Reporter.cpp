/*
 * Holds the process-wide Reporter pointer and falls back to a reporter that ignores every call.
 * CurrentReporter reads the atomic pointer on each call, so a reporter installed by SetReporter is
 * seen by later calls on any thread. The fallback's counting methods return -1 and its setters do
 * nothing.
 */
#include "core/Reporter.h"

#include <atomic>

namespace core {

namespace {
class DroppingReporter : public Reporter {
 public:
  int AddEvent(const char*, const char*, const char*, bool) override { return -1; }
  int AddUserLog_funnel(std::string, std::string, int, std::string, std::string, std::string, bool,
                        bool) override {
    return -1;
  }
  int AddUserLog_funnelEx(std::string, std::string, std::map<std::string, std::string>, bool, bool) override {
    return -1;
  }
  int AddUserLog_funnelPair(bool, bool, std::string, std::string, std::string, std::string) override { return -1; }
  void SetDownloaderConfig(int) override {}
  void SetLogFilePath(const std::string&) override {}
  void SetPackageUrl(const std::string&) override {}
};

DroppingReporter g_dropping;
std::atomic<Reporter*> g_reporter{nullptr};
}  // namespace

Reporter& CurrentReporter() {
  Reporter* reporter = g_reporter.load();
  return reporter ? *reporter : g_dropping;
}

void SetReporter(Reporter* reporter) { g_reporter.store(reporter); }

}  // namespace core
