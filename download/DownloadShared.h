// What the workers of one download share with its coordinator and session besides their
// tasks. Held by shared ownership, so a worker that outlives its download (stuck in a write
// past every wait) still finds it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace download {

class DownloadShared {
 public:
  // Every transfer of the download ends at its next progress call.
  std::atomic<bool> cancel{false};
  // A ranged request was answered with the whole file: the server ignores ranges.
  std::atomic<bool> rangesIgnored{false};

  // The system's code of the first failed write into the local file (a full disk, an I/O
  // error); 0 while every write succeeded.
  void noteWriteError(int error) {
    int none = 0;
    writeError_.compare_exchange_strong(none, error);
  }
  int writeError() const { return writeError_.load(); }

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
  std::atomic<int> writeError_{0};
  mutable std::mutex mutex_;
  std::string lastFailure_;
};

}  // namespace download
