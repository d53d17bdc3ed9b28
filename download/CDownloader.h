// One segmented download of one remote file into one local file. The constructor starts a
// coordinator thread that idles until the owner sets the state to running; it then hands
// waiting segments to free workers, puts failed segments back in the queue (without limit:
// only the owner's watchdog or a stop ends a download that keeps failing; each failed
// segment waits out a growing back-off first), publishes a progress record, writes the
// task-info file at each further tenth of progress and stops by itself once every segment
// is finished. A server that answers ranges with the whole file turns the download into one
// stream of the whole file.
//
// Stopping cancels every transfer and waits for the workers, at most the worker stop wait
// in all; a worker still stuck then (a hung file system) is left to end on its own, with
// the task and the file it holds, and the download ends without it (workersStuck()).
//
// Owner protocol: construct, downloadInit, setState(kRunning), read progress(), setState
// (kStop) (also after a failed downloadInit), waitForCoordinator, reset, destroy.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "download/CDownloadTaskManager.h"
#include "download/CDownloadThreadManager.h"
#include "download/EnumErrorCode.h"
#include "download/WakeSignal.h"
#include "util/TimedThread.h"

struct DownloadProgress {
  uint32_t tick = 0;            // tick count (ms) of the last update
  int64_t downloadedBytes = 0;  // sum over tasks of DownloadedPos − StartPos + 1
  double percent = 0;           // downloadedBytes ÷ ContentLength × 100, cut to two decimals
  int64_t elapsedMs = 0;        // DownloadTime after that update (all runs)
  int requestTimes = 0;         // failed segment attempts in this run

  // Bytes per second over all runs; 0 before any time was counted.
  int64_t averageSpeed() const { return elapsedMs == 0 ? 0 : (downloadedBytes / elapsedMs) * 1000; }
};

class CDownloader {
 public:
  enum State { kStop = 0, kRunning = 1, kIdle = 2 };

  CDownloader(std::string remoteUrl, std::string localPath, std::string taskInfoPath, int workerCount,
              int64_t workerStopWaitMs = CThreadManager::kThreadExitWaitMs);
  // Waits for the coordinator if the owner did not (it must not outlive this object).
  ~CDownloader();
  CDownloader(const CDownloader&) = delete;
  CDownloader& operator=(const CDownloader&) = delete;

  // Loads or builds the tasks and starts the workers: 1, or 6, 13, 17 (no tasks), 7 (local
  // file not opened), 8 (no worker started).
  EnumErrorCode downloadInit(int flag, const std::string& label);

  int state() const { return state_.load(); }
  void setState(State state) { enterState(state, "asked by the owner"); }
  bool waitForCoordinator(int64_t timeoutMs) { return coordinator_.WaitFor(timeoutMs); }
  // One whole record as last published.
  DownloadProgress progress() const;
  bool dispatched() const { return dispatched_.load(); }
  // "T(<cache result>);C(<trace>;<trace>;...)" over the taken tasks; empty without traces.
  // Only while the coordinator is not running.
  std::string getCdnSummary() const;
  // Recomputes the progress record (the coordinator does it each pass).
  void updateProgress();
  // After the coordinator ended: tasks cleared, file closed, workers released, idle again.
  // Refused (logged) while the coordinator still runs.
  void reset();
  // The system's code of a failed write into the local file; 0 when none failed.
  int writeError() const { return threadManager_.shared()->writeError(); }
  // Some worker did not end within the stop wait.
  bool workersStuck() const { return workersStuck_.load(); }
  // Some task holds a byte in the local file (before reset).
  bool anyByteClaimed() const;
  // The last failed segment attempt in a few words; empty when none failed.
  std::string lastFailure() const { return threadManager_.shared()->lastFailure(); }

  CDownloadTaskManager& taskManager() { return taskManager_; }
  CDownloadThreadManager& threadManager() { return threadManager_; }

 private:
  // The one writer of the state: logs each change with its reason and wakes the coordinator.
  void enterState(State next, const char* why);
  void downloaderThread();
  bool allTasksFinished() const;
  // Cancels every transfer and waits until no worker is busy, at most `waitMs`; false when
  // some worker still is.
  bool drainWorkers(int64_t waitMs);
  // One stream of the whole file instead of ranges the server ignores.
  void switchToOneStream();

  std::string remoteUrl_, localPath_, taskInfoPath_;
  int workerCount_;
  int64_t workerStopWaitMs_;
  std::atomic<int> state_{kIdle};
  std::atomic<bool> workersStuck_{false};
  bool reset_ = false;
  std::atomic<bool> dispatched_{false};
  mutable std::mutex progressMutex_;
  DownloadProgress progress_;
  CDownloadTaskManager taskManager_;
  CDownloadThreadManager threadManager_;
  // A worker finished a task or the owner changed the state. Shared with the workers, which
  // may outlive this object.
  std::shared_ptr<download::WakeSignal> wake_ = std::make_shared<download::WakeSignal>();
  util::TimedThread coordinator_;
};
