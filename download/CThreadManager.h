// A pool of worker threads: idle workers wait in the free list (used as a stack), workers
// given a task sit in the busy list until recycled. Only the coordinator thread calls it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class CTask;
class CThread;

class CThreadManager {
 public:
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
  // Tells every worker to end (a busy one after its task) and waits for them, at most
  // `waitMs` in all. 1.
  int stopThreads(int64_t waitMs = kThreadExitWaitMs);
  // Workers whose threads have not ended.
  std::vector<CThread*> runningThreads() const;
  // Takes a worker out of the pool (the caller keeps it).
  std::unique_ptr<CThread> releaseThread(CThread* worker);
  // Frees the workers whose threads have ended and empties the lists; a worker still
  // running is handed to download::StrandedWorkers, since its thread still uses it.
  void releaseThreads();

  bool anyBusy() const { return !busyThreads_.empty(); }
  size_t freeCount() const { return freeThreads_.size(); }
  size_t busyCount() const { return busyThreads_.size(); }
  size_t threadCount() const { return threads_.size(); }
  // Called on a worker thread whenever it finishes a task.
  void setOnIdle(std::function<void()> onIdle) { onIdle_ = std::move(onIdle); }

 protected:
  // Starts `worker` and adds it to the pool; false (and the worker deleted) when its thread
  // did not start.
  bool adopt(CThread* worker);

  std::vector<CThread*> freeThreads_;
  std::vector<CThread*> busyThreads_;
  std::vector<CThread*> threads_;  // every started worker, in creation order (the "handles")
  std::function<void()> onIdle_;
};
