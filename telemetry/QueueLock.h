// The lock of one telemetry queue: the named event the platform shares between installer
// processes ("UserLogGA4Mutex", "UserLogFunnelMutex"), used as a lock. Acquire waits at most
// the given time and takes the signal; Release gives it back. When the platform cannot make
// the event, an in-process lock with the same behaviour stands in, so reports still flow.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Platform.h"

namespace telemetry {

class QueueLock {
 public:
  explicit QueueLock(const std::string& name);
  bool Acquire(int64_t timeoutMs);
  void Release();
  bool shared() const { return event_ != nullptr; }

 private:
  std::unique_ptr<platform::NamedEvent> event_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool taken_ = false;
};

}  // namespace telemetry
