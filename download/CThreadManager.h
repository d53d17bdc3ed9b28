// A pool of worker threads: idle workers wait in the free list (used as a stack), workers
// given a task sit in the busy list until recycled. Only the coordinator thread calls it.
// The pool owns the file mutex "mutex_for_downloadthread", a named lock shared with every
// other download in this and other processes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Platform.h"

class CTask;
class CThread;

class CThreadManager {
 public:
  static constexpr const char* kFileMutexName = "mutex_for_downloadthread";
  static constexpr int64_t kThreadExitWaitMs = 30000;

  CThreadManager();
  virtual ~CThreadManager();
  CThreadManager(const CThreadManager&) = delete;
  CThreadManager& operator=(const CThreadManager&) = delete;

  // Makes `count` workers; the number started.
  virtual int createThreads(int count);

  CThread* getOneFreeThreads();
  int giveTaskToAThreadTodo(CTask* task);
  void recycleIdleThreads();
  // Ends every free worker and waits for each (at most 30 s). Busy workers are not told.
  int stopThreads();
  // Releases the workers whose threads have ended and empties the lists; a worker still
  // running (it did not end in time) is left allocated, since its thread still uses it.
  void releaseThreads();

  bool anyBusy() const { return !busyThreads_.empty(); }
  size_t freeCount() const { return freeThreads_.size(); }
  size_t busyCount() const { return busyThreads_.size(); }
  size_t threadCount() const { return threads_.size(); }
  platform::NamedMutex* fileMutex() const { return fileMutex_.get(); }
  // Called on a worker thread whenever it finishes a task.
  void setOnIdle(std::function<void()> onIdle) { onIdle_ = std::move(onIdle); }

 protected:
  // Starts `worker` and adds it to the pool; false (and the worker deleted) when its thread
  // did not start.
  bool adopt(CThread* worker);

  std::vector<CThread*> freeThreads_;
  std::vector<CThread*> busyThreads_;
  std::vector<CThread*> threads_;  // every started worker, in creation order (the "handles")
  std::unique_ptr<platform::NamedMutex> fileMutex_;
  std::function<void()> onIdle_;
};
