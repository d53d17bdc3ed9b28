// A std::thread that can be waited for with a time limit, as WaitForSingleObject on a thread
// handle can. When a wait runs out the thread keeps running; the destructor joins a thread
// that has finished and detaches one that has not (the process is ending by then).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace util {

class TimedThread {
 public:
  TimedThread() = default;
  explicit TimedThread(std::function<void()> body);
  ~TimedThread();
  TimedThread(TimedThread&&) noexcept;
  TimedThread& operator=(TimedThread&&) noexcept;
  TimedThread(const TimedThread&) = delete;
  TimedThread& operator=(const TimedThread&) = delete;

  bool started() const { return state_ != nullptr; }
  // True when the thread has ended within timeoutMs (negative: no limit). Then it is joined.
  bool WaitFor(int64_t timeoutMs);
  bool finished() const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
  };
  void Release();
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace util
