/*
 * Runs a pool of CThread workers: adopt starts each one, getOneFreeThreads pops it from the free
 * stack, giveTaskToAThreadTodo gives it a task and moves it to the busy list, and
 * recycleIdleThreads returns it once its status reads idle. threads_ holds every started worker
 * and is what releaseThreads walks; a worker taken by getOneFreeThreads alone is in neither the
 * free nor the busy list. Shutdown is stopThreads, then releaseThreads.
 */
#include "download/CThreadManager.h"

#include <algorithm>
#include <chrono>

#include "download/CTask.h"
#include "download/CThread.h"
#include "download/StrandedWorkers.h"
#include "log/Log.h"

CThreadManager::CThreadManager() = default;

CThreadManager::~CThreadManager() {
  // Normally stopThreads ran already; an owner that gave up waiting may not have.
  for (CThread* thread : threads_) thread->stop();
  // The waits run one after another, up to 1000 ms each, so several hung workers add up.
  for (CThread* thread : threads_) thread->waitForExit(1000);
  releaseThreads();
}

bool CThreadManager::adopt(CThread* worker) {
  // Installed before init starts the thread, so the callback is in place for the first task.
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
  for (int i = 0; i < count; ++i) adopt(new CThread());
  // Counts every pooled worker, including ones from earlier calls.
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

int CThreadManager::stopThreads(int64_t waitMs) {
  for (CThread* thread : threads_) thread->stop();
  LOG(INFO) << "start wait threads eixt";
  // One deadline for all: with 30000 ms, a first worker that takes 20000 ms leaves 10000 ms for
  // the rest, and after the deadline each wait is 0.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (CThread* thread : threads_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    thread->waitForExit(std::max<int64_t>(0, left.count()));
  }
  LOG(INFO) << "end wait threads eixt";
  return 1;
}

std::vector<CThread*> CThreadManager::runningThreads() const {
  std::vector<CThread*> running;
  for (CThread* thread : threads_)
    if (!thread->exited()) running.push_back(thread);
  return running;
}

std::unique_ptr<CThread> CThreadManager::releaseThread(CThread* worker) {
  for (auto* list : {&threads_, &freeThreads_, &busyThreads_})
    list->erase(std::remove(list->begin(), list->end(), worker), list->end());
  // Ownership passes to the caller even when the worker was in no list.
  return std::unique_ptr<CThread>(worker);
}

void CThreadManager::releaseThreads() {
  for (CThread* thread : threads_) {
    if (thread->exited()) {
      delete thread;
    } else {
      LOG(INFO) << " worker thread still running, kept until it ends";
      download::StrandedWorkers::Keep(std::unique_ptr<CThread>(thread), nullptr);
    }
  }
  threads_.clear();
  freeThreads_.clear();
  busyThreads_.clear();
}
