/*
 * Implements the shared part of every host: a mutex-guarded queue of tasks that any thread may
 * fill, and a table of timers keyed by window serial and id. RunUntil drains both on the UI
 * thread. It alternates RunReady, which empties the queue and then fires at most one due timer,
 * with the concrete host's WaitForWork, which is given the earliest timer deadline. Post and
 * SetTimer call Wake so that a blocked wait returns and sees the new work or deadline. Timers
 * reach windows only through the serial registry, so a serial with no registered window never gets
 * a dispatch.
 */
#include "ui/toolkit/Host.h"

#include "ui/toolkit/Window.h"

namespace ui {

namespace {
Host* g_host = nullptr;
}

void SetCurrentHost(Host* host) { g_host = host; }
Host* CurrentHost() { return g_host; }

Host::Host() = default;
Host::~Host() {
  // Clears the process host only while it still points here, so destroying some other host leaves
  // the installed one in place.
  if (g_host == this) g_host = nullptr;
}

void Host::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(task));
  }
  Wake();
}

void Host::PostQuit(int code) {
  // The flag is written inside a posted task, so it changes on the UI thread and only after
  // everything posted before the quit has run.
  Post([this, code] {
    quit_ = true;
    quitCode_ = code;
  });
}

bool Host::QuitRequested() const { return quit_; }

bool Host::HasPosted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !posted_.empty();
}

bool Host::RunReady() {
  bool ran = false;
  // One task at a time: a task may start a nested loop (a modal window), which must see
  // the tasks after it in order.
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (posted_.empty()) break;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
    ran = true;
  }
  int64_t due = 0;
  // Fires at most one due timer, after the queue is empty. RunUntil calls again at once whenever
  // something ran, so a backlog of due timers drains one per pass.
  if (FireOneDueTimer(NowMs(), &due)) ran = true;
  return ran;
}

bool Host::RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (RunReady()) continue;
    if (done()) break;
    // Nothing ran and done() is still false, so block until the next timer deadline or new work. A
    // false wait means nothing can ever arrive, and the loop gives up.
    if (!WaitForWork(NextTimerDue())) return false;
  }
  return true;
}

int Host::RunMessageLoop() {
  // Reset so that a quit from an earlier loop does not end this one at once.
  quit_ = false;
  RunUntil([this] { return quit_; });
  return quitCode_;
}

void Host::SetTimer(Window* window, int id, int periodMs) {
  // Periods below 1 ms are raised to 1, e.g. 0 or -5 gives a 1 ms timer. The same window and id
  // overwrite the old entry, so the period restarts from now.
  if (periodMs < 1) periodMs = 1;
  timers_[{window->Serial(), id}] = Timer{periodMs, NowMs() + periodMs, ++timerOrder_};
  Wake();
}

bool Host::KillTimer(Window* window, int id) { return timers_.erase({window->Serial(), id}) > 0; }

void Host::KillTimers(Window* window) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->first.window == window->Serial()) it = timers_.erase(it);
    else ++it;
  }
}

bool Host::HasTimer(const Window* window, int id) const { return timers_.count({window->Serial(), id}) > 0; }

std::optional<int64_t> Host::NextTimerDue() const {
  std::optional<int64_t> next;
  for (const auto& entry : timers_) {
    if (!next || entry.second.due < *next) next = entry.second.due;
  }
  return next;
}

bool Host::FireOneDueTimer(int64_t now, int64_t* dueTime) {
  auto best = timers_.end();
  // Only timers due at or before now count. The earliest due wins, and among equal due times the
  // lower order wins, i.e. the timer set or last fired earlier.
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due > now) continue;
    if (best == timers_.end() || it->second.due < best->second.due ||
        (it->second.due == best->second.due && it->second.order < best->second.order))
      best = it;
  }
  if (best == timers_.end()) return false;
  TimerKey key = best->first;
  *dueTime = best->second.due;
  // The next period counts from this expiry; a host that fell far behind skips the missed
  // ticks instead of firing a burst.
  int64_t next = best->second.due + best->second.periodMs;
  // Example: due 100, period 50, now 260. Then 150 is already past, so the next due becomes 310.
  if (next <= now) next = now + best->second.periodMs;
  best->second.due = next;
  best->second.order = ++timerOrder_;
  // The entry is rescheduled before dispatch and only the copied key is used after it, so the
  // handler may kill or reset its own timer. A timer whose serial has no registered window is
  // rescheduled without firing.
  if (Window* window = WindowBySerial(key.window)) window->DispatchTimer(key.id);
  return true;
}

void Host::RegisterWindow(Window* window) { windows_[window->Serial()] = window; }

void Host::UnregisterWindow(Window* window) {
  windows_.erase(window->Serial());
  KillTimers(window);
}

bool Host::IsAlive(uint64_t serial) const { return windows_.count(serial) > 0; }

Window* Host::WindowBySerial(uint64_t serial) const {
  auto it = windows_.find(serial);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace ui
