/*
 * Drives one download from a coordinator thread that the constructor starts. downloadInit loads or
 * builds the tasks and opens the worker pool, and then state changes made through enterState steer
 * downloaderThread. In the running state, each pass recycles idle workers, requeues failed tasks,
 * refreshes progress and hands due tasks to free workers, and the task-info file is saved at each
 * tenth of progress. In the stop state, the workers are cancelled and drained and the tasks saved.
 * progress_ is read by other threads under progressMutex_, and reset gives the tasks of workers
 * still running to StrandedWorkers.
 */
#include "download/CDownloader.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "download/CThread.h"
#include "download/StrandedWorkers.h"
#include "log/Log.h"
#include "platform/Platform.h"

namespace {

// The coordinator wakes when a worker finishes a task or the owner changes the state, and
// otherwise at this pace: progress stays fresh for the watchdog without a busy loop.
constexpr int64_t kPassWaitMs = 10;
// Idle waits are longer than a running pass, since nothing is dispatched.
constexpr int64_t kIdleWaitMs = 100;

// Truncated to 32 bits; updateProgress relies on unsigned wrap-around of the differences.
uint32_t Tick() { return static_cast<uint32_t>(platform::Platform::Current().TickCountMs()); }

}  // namespace

CDownloader::CDownloader(std::string remoteUrl, std::string localPath, std::string taskInfoPath, int workerCount,
                         int64_t workerStopWaitMs)
    : remoteUrl_(std::move(remoteUrl)),
      localPath_(std::move(localPath)),
      taskInfoPath_(std::move(taskInfoPath)),
      workerCount_(workerCount),
      workerStopWaitMs_(workerStopWaitMs),
      taskManager_(remoteUrl_, localPath_, taskInfoPath_),
      threadManager_(localPath_) {
  progress_.tick = Tick();
  // A worker going idle wakes the coordinator at once instead of after the pass wait.
  threadManager_.setOnIdle([wake = wake_] { wake->Set(); });
  coordinator_ = util::TimedThread([this] { downloaderThread(); });
}

// The unbounded wait relies on every coordinator wait being bounded; reset then runs unless it
// already has.
CDownloader::~CDownloader() {
  if (!coordinator_.finished()) {
    // Every wait of the coordinator is bounded, so it ends.
    setState(kStop);
    coordinator_.WaitFor(-1);
  }
  if (!reset_) reset();
}

EnumErrorCode CDownloader::downloadInit(int /*flag*/, const std::string& label) {
  EnumErrorCode r = taskManager_.loadDownloadTask(0, label);
  if (r != kDownloadSuccess) {
    LOG(INFO) << " [Error]: " << "error to loadDownloadTask";
    return r;
  }
  // A worker an earlier download gave up on holds the local file until it is freed.
  download::StrandedWorkers::Reap();
  int n = threadManager_.createThreads(workerCount_);
  // -1 means the local file did not open, and 0 means no worker was made.
  if (n == -1) return kLocalFileNotOpened;
  if (n == 0) {
    LOG(INFO) << " [Error]: " << " createThreads is empty";
    return kNoWorkerThread;
  }
  dispatched_ = false;
  return kDownloadSuccess;
}

void CDownloader::enterState(State next, const char* why) {
  static constexpr const char* kNames[] = {"stop", "running", "idle"};
  // kNames is indexed by the state value, so its order must follow the State values. The wake is
  // set even when the state is unchanged.
  const int before = state_.exchange(next);
  if (before != next) LOG(INFO) << " Download state: " << kNames[before] << " -> " << kNames[next] << " (" << why << ")";
  wake_->Set();
}

DownloadProgress CDownloader::progress() const {
  std::lock_guard<std::mutex> lock(progressMutex_);
  return progress_;
}

bool CDownloader::allTasksFinished() const {
  // A busy worker may still turn its task finished or failed, so nothing counts as done while any
  // worker runs.
  if (!taskManager_.waitingTasks().empty() || threadManager_.anyBusy()) return false;
  for (const CTask* task : taskManager_.takenTasks())
    if (task->TaskStatus.load() != CTask::kFinished) return false;
  return true;
}

// The cancel flag stays set on return; switchToOneStream clears it after the collapse.
bool CDownloader::drainWorkers(int64_t waitMs) {
  download::DownloadShared& shared = *threadManager_.shared();
  shared.cancel.store(true);
  const int64_t deadline = platform::Platform::Current().TickCountMs() + waitMs;
  for (;;) {
    threadManager_.recycleIdleThreads();
    taskManager_.requeueFailedTasks();
    updateProgress();
    if (!threadManager_.anyBusy()) return true;
    if (platform::Platform::Current().TickCountMs() >= deadline) return false;
    wake_->Wait(kPassWaitMs);
  }
}

void CDownloader::switchToOneStream() {
  LOG(INFO) << " The server ignores ranges: one stream of the whole file";
  if (!drainWorkers(workerStopWaitMs_)) {
    workersStuck_.store(true);
    enterState(kStop, "a download thread did not end in time");
    return;
  }
  taskManager_.collapseToOneTask();
  threadManager_.shared()->cancel.store(false);
}

void CDownloader::downloaderThread() {
  double saveMark = 0.0;
  for (;;) {
    int state = state_.load();
    if (state == kStop) {
      // Transfers are cancelled, so busy workers end within moments; one that does not
      // (a write the file system never returns from) is given up on.
      if (!drainWorkers(workerStopWaitMs_)) {
        LOG(INFO) << " Download threads did not end in time: " << threadManager_.busyCount();
        workersStuck_.store(true);
      }
      break;
    } else if (state == kIdle) {
      wake_->Wait(kIdleWaitMs);
    } else if (state == kRunning) {
      // Collapsing leaves one task, so this fires once even though rangesIgnored stays set.
      if (threadManager_.shared()->rangesIgnored.load() && taskManager_.allTasks().size() > 1) {
        switchToOneStream();
        saveMark = 0.0;
        continue;
      }
      // saveMark counts the saves. The first save comes at any progress above 0%; a jump to 35%
      // then saves on four passes in a row, leaving saveMark at 4.
      if (progress().percent / 10 > saveMark) {
        saveMark += 1;
        taskManager_.saveDownloadTask();
      }
      // The continue leads into the stop branch, which drains the workers before the loop ends.
      if (allTasksFinished()) {
        enterState(kStop, "every segment finished");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        LOG(INFO) << " Download will stop";
        continue;
      }
      dispatched_ = true;
      threadManager_.recycleIdleThreads();
      taskManager_.requeueFailedTasks();
      updateProgress();
      const int64_t now = platform::Platform::Current().TickCountMs();
      // The time is read once per pass, so a task that falls due during the pass waits for the
      // next one.
      while (threadManager_.freeCount() > 0) {
        CTask* task = taskManager_.getReadyTask(now);
        if (!task) break;
        threadManager_.giveTaskToAThreadTodo(task);
      }
      wake_->Wait(kPassWaitMs);
    }
  }

  for (const CTask* task : taskManager_.allTasks()) {
    if (task->TaskStatus.load() != CTask::kFinished) {
      LOG(INFO) << " Stopping Download," << "Mission Failed";
      taskManager_.saveDownloadTask();
      break;
    }
  }
  // Workers already given up on are not waited for again.
  threadManager_.stopThreads(workersStuck_.load() ? 0 : workerStopWaitMs_);
  updateProgress();
  LOG(INFO) << " Stopping Download," << "Update DownloadInfo";
  taskManager_.saveDownloadTask();
  LOG(INFO) << " Download Stopped！";
}

void CDownloader::updateProgress() {
  const uint32_t now = Tick();
  int64_t bytes = 0;
  int requestTimes = 0;
  for (const CTask* task : taskManager_.allTasks()) {
    bytes += task->DownloadedPos.load() - task->StartPos + 1;
    requestTimes += task->RequestTimes.load();
  }
  std::lock_guard<std::mutex> lock(progressMutex_);
  // Unsigned subtraction survives the wrap: a tick of 4294967290 followed by 6 gives dt 12.
  const uint32_t dt = now - progress_.tick;  // wraps like the 32-bit tick count
  // Two calls within one millisecond leave progress unchanged, so no zero interval is added.
  if (dt == 0) return;
  // Elapsed time builds up in the task manager, so it is written to the task-info file and carried
  // across resumes.
  taskManager_.addDownloadTime(dt);
  const int64_t length = taskManager_.ContentLength();
  progress_.tick = now;
  progress_.downloadedBytes = bytes;
  progress_.elapsedMs = taskManager_.DownloadTime();
  // Truncated to two decimals: 3,333,339 of 10,000,000 bytes gives 3333.339, cut to 3333, so
  // 33.33.
  progress_.percent =
      length > 0 ? std::trunc(static_cast<double>(bytes) / static_cast<double>(length) * 10000) / 100 : 0.0;
  progress_.requestTimes = requestTimes;
}

// The cache result is the last taken task's. Traces of all taken tasks are joined with ';', and
// without any trace the summary is empty.
std::string CDownloader::getCdnSummary() const {
  std::string cacheResult, traces;
  for (const CTask* task : taskManager_.takenTasks()) {
    cacheResult = task->CdnResult;
    if (!task->CdnTrace.empty()) traces += task->CdnTrace + ";";
  }
  if (traces.empty()) return "";
  return "T(" + cacheResult + ");C(" + traces + ")";
}

// True as soon as any task has moved past its StartPos or is finished.
bool CDownloader::anyByteClaimed() const {
  for (const CTask* task : taskManager_.allTasks())
    if (task->DownloadedPos.load() > task->StartPos || task->TaskStatus.load() == CTask::kFinished) return true;
  return false;
}

// Refused while the coordinator runs, since it uses the same lists. Each worker still running is
// released together with its task and kept by StrandedWorkers, so neither is freed under it. Then
// the remaining tasks, the pool and the file go, and the state becomes idle.
void CDownloader::reset() {
  if (coordinator_.started() && !coordinator_.finished()) {
    LOG(INFO) << " reset refused: the coordinator still runs";
    return;
  }
  reset_ = true;
  // A worker still running keeps its task (and, through its own hold, the file) until its
  // thread ends; everything else goes now.
  for (CThread* worker : threadManager_.runningThreads()) {
    std::unique_ptr<CTask> task = taskManager_.releaseTask(worker->task());
    download::StrandedWorkers::Keep(threadManager_.releaseThread(worker), std::move(task));
  }
  taskManager_.clearTasks();
  threadManager_.releaseThreads();
  threadManager_.closeFile();
  enterState(kIdle, "reset");
  {
    std::lock_guard<std::mutex> lock(progressMutex_);
    // A fresh tick keeps the time spent in reset out of the next elapsed-time update.
    progress_.tick = Tick();
  }
}
