#include "download/CThreadManager.h"

#include "core/Log.h"
#include "download/CTask.h"
#include "download/CThread.h"

CThreadManager::CThreadManager() {
  bool existed = false;
  fileMutex_ = platform::Platform::Current().CreateNamedMutex(kFileMutexName, false, &existed);
  if (!fileMutex_) LOG(INFO) << " create mutex " << kFileMutexName << " failed";
}

CThreadManager::~CThreadManager() {
  // Normally stopThreads ran already; an owner that gave up waiting may not have.
  for (CThread* thread : freeThreads_) thread->stop();
  for (CThread* thread : freeThreads_) thread->waitForExit(1000);
  releaseThreads();
}

bool CThreadManager::adopt(CThread* worker) {
  if (onIdle_) worker->setOnIdle(onIdle_);
  if (!worker->init()) {
    delete worker;
    return false;
  }
  freeThreads_.push_back(worker);
  threads_.push_back(worker);
  return true;
}

int CThreadManager::createThreads(int count) {
  LOG(INFO) << " Create threads and init: " << count;
  for (int i = 0; i < count; ++i) adopt(new CThread(fileMutex_.get()));
  return static_cast<int>(threads_.size());
}

CThread* CThreadManager::getOneFreeThreads() {
  if (freeThreads_.empty()) {
    LOG(INFO) << "is no free threads";
    return nullptr;
  }
  CThread* thread = freeThreads_.back();
  freeThreads_.pop_back();
  return thread;
}

int CThreadManager::giveTaskToAThreadTodo(CTask* task) {
  CThread* thread = getOneFreeThreads();
  if (!thread) {
    LOG(INFO) << "get free thread is null" << (task ? task->TaskId.load() : 0);
    return 0;
  }
  thread->doTask(task);
  busyThreads_.push_back(thread);
  return 1;
}

void CThreadManager::recycleIdleThreads() {
  std::vector<CThread*> stillBusy;
  for (CThread* thread : busyThreads_) {
    if (thread->status() == CThread::kIdle)
      freeThreads_.push_back(thread);
    else
      stillBusy.push_back(thread);
  }
  busyThreads_.swap(stillBusy);
}

int CThreadManager::stopThreads() {
  for (CThread* thread : freeThreads_) thread->stop();
  LOG(INFO) << "start wait threads eixt";
  for (CThread* thread : threads_) thread->waitForExit(kThreadExitWaitMs);
  LOG(INFO) << "end wait threads eixt";
  return 1;
}

void CThreadManager::releaseThreads() {
  for (CThread* thread : threads_) {
    if (thread->exited()) {
      delete thread;
    } else {
      LOG(INFO) << " worker thread still running, left allocated";
    }
  }
  threads_.clear();
  freeThreads_.clear();
  busyThreads_.clear();
}
