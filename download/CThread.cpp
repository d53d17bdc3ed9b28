/*
 * Runs a worker loop on a util::TimedThread. While idle it sleeps on the wake signal, while busy
 * it runs run() once and turns back to idle, and on stop it returns. doTask and stop store the
 * status before Set(), so the woken thread reads the new status.
 */
#include "download/CThread.h"

#include <sstream>
#include <system_error>
#include <thread>

#include "download/CTask.h"
#include "log/Log.h"

namespace {
std::string ThisThreadId() {
  std::ostringstream out;
  out << std::this_thread::get_id();
  return out.str();
}
}  // namespace

CThread::CThread(void* parameter) : parameter_(parameter) {}

CThread::~CThread() = default;

int CThread::init() {
  try {
    thread_ = util::TimedThread([this] { threadFunc(); });
  } catch (const std::system_error& error) {  // the one place the standard library throws at us
    LOG(INFO) << "  creat thread error code =  " << error.code().value();
    return 0;
  }
  return 1;
}

void CThread::threadFunc() {
  for (;;) {
    int status = status_.load();
    if (status == kIdle) {
      LOG(INFO) << "wait befor thread" << ThisThreadId();
      wake_.Wait();
      LOG(INFO) << "wait after thread" << ThisThreadId();
    } else if (status == kStop) {
      return;
    } else if (status == kBusy) {
      run();
      int busy = kBusy;
      // The swap only turns kBusy into kIdle; a kStop written during run() makes it fail, and the
      // thread ends without calling onIdle_.
      if (!status_.compare_exchange_strong(busy, kIdle)) return;  // told to stop meanwhile
      if (onIdle_) onIdle_();
    }
    // The 1 ms pause limits spinning should the wait return while the status is still idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int CThread::doTask(CTask* task) {
  task_.store(task);
  LOG(INFO) << "do task task id = " << task->TaskId.load() << "   task  sattus = " << task->TaskStatus.load()
            << "  thread status = " << status_.load();
  status_.store(kBusy);
  wake_.Set();
  return 1;
}

void CThread::stop() {
  status_.store(kStop);
  wake_.Set();
}

// A thread that never started counts as exited, so waiting on it returns true at once.
bool CThread::waitForExit(int64_t timeoutMs) { return !thread_.started() || thread_.WaitFor(timeoutMs); }

bool CThread::exited() const { return !thread_.started() || thread_.finished(); }
