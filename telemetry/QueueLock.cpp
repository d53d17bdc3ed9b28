/*
 * Uses the platform's shared named event when one was made. Otherwise taken_, guarded by mutex_,
 * serves as the lock, and released_ wakes one waiter on each Release.
 */
#include "telemetry/QueueLock.h"

#include <chrono>

namespace telemetry {

QueueLock::QueueLock(const std::string& name)
    : event_(platform::Platform::Current().CreateNamedEvent(name, true)) {}

bool QueueLock::Acquire(int64_t timeoutMs) {
  if (event_) return event_->Wait(timeoutMs);
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate guards against spurious wakeups; a timeout while the lock is still taken fails
  // without changing any state.
  if (!released_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !taken_; })) return false;
  taken_ = true;
  return true;
}

void QueueLock::Release() {
  if (event_) {
    event_->Set();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ = false;
  }
  released_.notify_one();
}

}  // namespace telemetry
