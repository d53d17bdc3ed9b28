// What the workers of one download share with its coordinator and session besides their
// tasks. Held by shared ownership, so a worker that outlives its download (stuck in a
// transfer past every wait) still finds it.
#pragma once

#include <mutex>
#include <string>

namespace download {

class DownloadShared {
 public:
  // The last failed attempt, in a few words ("bytes 0-4194303: the server answered 503").
  void noteFailure(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastFailure_ = std::move(text);
  }
  std::string lastFailure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastFailure_;
  }

 private:
  mutable std::mutex mutex_;
  std::string lastFailure_;
};

}  // namespace download
