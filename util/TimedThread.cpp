#include "util/TimedThread.h"

#include <chrono>

namespace util {

TimedThread::TimedThread(std::function<void()> body) : state_(std::make_shared<State>()) {
  auto state = state_;
  thread_ = std::thread([state, body = std::move(body)] {
    body();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->done = true;
    state->done_cv.notify_all();
  });
}

TimedThread::~TimedThread() { Release(); }

TimedThread::TimedThread(TimedThread&& other) noexcept
    : state_(std::move(other.state_)), thread_(std::move(other.thread_)) {}

TimedThread& TimedThread::operator=(TimedThread&& other) noexcept {
  if (this != &other) {
    Release();
    state_ = std::move(other.state_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

void TimedThread::Release() {
  if (!thread_.joinable()) return;
  if (finished())
    thread_.join();
  else
    thread_.detach();
}

bool TimedThread::finished() const {
  if (!state_) return true;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->done;
}

bool TimedThread::WaitFor(int64_t timeoutMs) {
  if (!state_) return true;
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (timeoutMs < 0) {
      state_->done_cv.wait(lock, [&] { return state_->done; });
    } else if (!state_->done_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state_->done; })) {
      return false;
    }
  }
  if (thread_.joinable()) thread_.join();
  return true;
}

}  // namespace util
