// CSingleUserLog: the process-wide telemetry front end. Every report becomes a GA4 hit or a
// funnel document; "wait" reports are sent at once on the caller's thread (up to 3 tries),
// the others go to one of two queues that a single sender thread drains towards WebLog
// (GA4 first, one record of each queue per turn, 3 retries from the queue's tail).
//
// Reports return 0 queued or sent, -99 in AutoRun mode (nothing done), -1 without an
// analytics object, or the failing result of the last send. Callers never see anything else.
//
// Lifetime: GetInstance creates the process instance (and its sender thread unless AutoRun is
// on) and tears it down at exit. WaitThreadForExit drains the queues and joins the thread.
// If the thread is still sending when teardown runs, the analytics object stays alive until
// that send ends and the instance is left to the ending process rather than freed under it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/Reporter.h"
#include "telemetry/FunnelJson.h"
#include "telemetry/FunnelWindow.h"
#include "telemetry/QueueLock.h"
#include "telemetry/RunFacts.h"

namespace telemetry {

namespace weblog {
class WebLog;
}

struct UserLogRecord {
  int reservedA = 0, reservedB = 0;
  std::string body;  // funnel: the JSON document
  std::string action, spare, label, category;  // GA4
  int retries = 0;
};

class CSingleUserLog : public core::Reporter {
 public:
  // How an instance is made. The process instance uses the defaults; tests replace the
  // analytics object or the module path.
  struct Options {
    std::function<weblog::WebLog*()> createAnalytics;       // default CreateExportObj
    std::function<void(weblog::WebLog*)> destroyAnalytics;  // default DestroyExportObj
    std::string modulePath;                                 // default: own executable
  };

  static CSingleUserLog& GetInstance();

  CSingleUserLog();
  explicit CSingleUserLog(Options options);
  ~CSingleUserLog() override;  // teardown, then waits for the sender thread
  CSingleUserLog(const CSingleUserLog&) = delete;
  CSingleUserLog& operator=(const CSingleUserLog&) = delete;

  // The launch facts (Part of start-up). softwareVersion is accepted and dropped.
  void SetContext(int siteId, bool kitFlag, int mainPid, const std::string& softwareVersion,
                  const std::string& product, const std::string& packageUrl, const std::string& workFolder);

  int AddEvent(const char* category, const char* action, const char* label, bool wait) override;
  int AddUserLog(const char* action, bool wait, const char* label, const char* category, int ignoredA = 0,
                 int ignoredB = 0, const char* ignoredText = nullptr);
  int AddUserLog_funnel(std::string category, std::string action, int step, std::string label,
                        std::string coreFunction, std::string eventType, bool wait, bool kit) override;
  int AddUserLog_funnelEx(std::string category, std::string action, std::map<std::string, std::string> pairs,
                          bool wait, bool kit) override;
  int AddUserLog_funnelPair(bool wait, bool kit, std::string category, std::string action, std::string key,
                            std::string value) override;
  int SendGA4Event(const std::string& category, const std::string& action, const std::string& label);
  std::string BuildCustomDimensions() const;
  std::string BuildFunnelJson(int step, bool kit, const std::string& coreFunction, const std::string& eventType,
                              const std::string& category, const std::string& action, const std::string& label);
  std::string BuildFunnelJsonEx(bool kit, const std::string& category, const std::string& action,
                                const std::map<std::string, std::string>& pairs);

  // Asks the sender thread to end once both queues are empty and waits for it (at most
  // timeoutMs). Returns true, as the caller only logs around it.
  bool WaitThreadForExit(int64_t timeoutMs = 600000);
  int UserLogManagerThread(void* parameter);
  // True while the sender thread runs (false in AutoRun mode).
  bool SenderRunning();
  // What process exit does first: stop reporting, ask the sender to end and release the
  // analytics object (a send in flight keeps it alive until it returns).
  void Teardown();

  // galog.json helpers on the work folder's file.
  bool IsFirstRunToday();
  int RecordToolsVersion(const std::string& version);

  // Run facts kept for other subsystems.
  void SetDownloaderConfig(int value) override { downloaderConfig_ = value; }
  void SetLogFilePath(const std::string& path) override;
  void SetPackageUrl(const std::string& url) override;
  int DownloaderConfig() const { return downloaderConfig_; }
  std::string LogFilePath() const;
  std::string PackageUrl() const;
  void SetMainWindow(FunnelWindow* window) { mainWindow_ = window; }

  const RunFacts& runFacts() const { return facts_; }
  std::string GaLogPath() const;
  bool isNew() const { return isNew_; }
  // Records waiting in the queues (for diagnostics and tests).
  size_t QueuedGa4() const;
  size_t QueuedFunnel() const;

 private:
  struct Context {
    int siteId = 0;
    bool kitFlag = false;
    int mainPid = 0;
    std::string product, packageUrl, workFolder;
  };
  Context context() const;
  FunnelFacts CurrentFunnelFacts();
  std::shared_ptr<weblog::WebLog> Analytics() const;
  bool Enqueue(QueueLock& lock, std::deque<UserLogRecord>& queue, std::atomic<size_t>& count,
               UserLogRecord record);
  bool TakeFront(QueueLock& lock, std::deque<UserLogRecord>& queue, std::atomic<size_t>& count,
                 UserLogRecord* record);
  void SendTurn(QueueLock& lock, std::deque<UserLogRecord>& queue, std::atomic<size_t>& count, bool ga4);
  int SendFunnelNow(const std::string& body, const std::string& category, const std::string& action);
  static void TeardownInstance();

  RunFacts facts_;
  std::atomic<bool> flowErrorStarted_{false};
  std::atomic<int> flowErrorStep_{1};
  std::atomic<int> downloaderConfig_{0};
  std::atomic<bool> isNew_{false};
  std::atomic<bool> firstFunnelPending_{true};
  std::atomic<FunnelWindow*> mainWindow_{nullptr};

  mutable std::mutex contextMutex_;
  Context context_;
  std::string logFilePath_, packageUrlWide_;

  mutable std::mutex analyticsMutex_;
  std::shared_ptr<weblog::WebLog> analytics_;

  QueueLock ga4Lock_{"UserLogGA4Mutex"};
  QueueLock funnelLock_{"UserLogFunnelMutex"};
  // Guarded by their QueueLock; the counts let the sender see emptiness without the lock.
  std::deque<UserLogRecord> ga4Queue_, funnelQueue_;
  std::atomic<size_t> ga4Count_{0}, funnelCount_{0};

  std::atomic<bool> stopRequested_{false};
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  std::thread sender_;
  std::mutex doneMutex_;
  std::condition_variable doneCv_;
  bool senderDone_ = true;
};

}  // namespace telemetry
