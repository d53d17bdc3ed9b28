// A long-lived worker thread that sleeps until it is given one task, runs it and goes back
// to sleep. Status is the only hand-over with the thread that gives the work: that thread
// writes kBusy (doTask) and kStop, the worker writes kIdle when its task is done, unless it
// was told to stop meanwhile: then it ends as soon as its task is done.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "download/WakeSignal.h"
#include "util/TimedThread.h"

class CTask;

class CThread {
 public:
  enum Status { kStop = 0, kBusy = 1, kIdle = 2 };

  // `parameter` is opaque to the thread.
  explicit CThread(void* parameter = nullptr);
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // The work of one task; runs on the worker thread.
  virtual void run() {}

  // Starts the OS thread. 1 started, 0 not (logged).
  int init();
  // Gives one task and wakes the thread. Always 1.
  int doTask(CTask* task);
  // Tells the thread to end: at once when idle, after its task when busy.
  void stop();
  // True when the thread has ended within timeoutMs.
  bool waitForExit(int64_t timeoutMs);
  bool exited() const;

  int status() const { return status_.load(); }
  CTask* task() const { return task_.load(); }
  void* parameter() const { return parameter_; }
  // Called on the worker thread each time a task is done (the coordinator uses it to wake
  // at once instead of polling); it must not refer to anything that may go before the
  // thread does. Set before init.
  void setOnIdle(std::function<void()> onIdle) { onIdle_ = std::move(onIdle); }

 private:
  void threadFunc();

  std::atomic<int> status_{kIdle};
  std::atomic<CTask*> task_{nullptr};
  void* parameter_;
  download::WakeSignal wake_;
  std::function<void()> onIdle_;
  util::TimedThread thread_;
};
