// What the toolkit needs from the display system, and the message loop built on it.
//
// A Host owns the UI thread's queue of posted work (custom window messages and tasks, run in
// the order they were posted, from any thread) and the windows' timers. Concrete hosts add
// the clock, native surfaces, input and the blocking wait: GtkHost for a real display,
// HeadlessHost for tests and machines without one. Everything except Post() and PostQuit()
// must be called on the UI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ui/toolkit/Geometry.h"

namespace ui {

class Bitmap;
class Window;

// The native window behind a Window.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual void SetBounds(const Rect& screenRect) = 0;
  virtual void Show(bool visible) = 0;
  virtual void Minimise() = 0;
  virtual void Restore() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The window's picture changed: repaint it soon.
  virtual void Invalidate() = 0;
  // The window drew straight onto its backing picture: show it now.
  virtual void Present() = 0;
  // The mouse went down on the caption: let the user move the window.
  virtual void BeginMoveDrag(Point screenPoint) = 0;
  // Owners are disabled while a modal window runs over them.
  virtual void SetInputEnabled(bool enabled) = 0;
  virtual void BringToFront() = 0;
  // The picture the desktop shows for the window (task bar, switcher).
  virtual void SetIcon(const std::shared_ptr<Bitmap>& icon) = 0;
  // Device pixels per unit of the display the window is on (2 on a high-density screen).
  virtual int ScaleFactor() const { return 1; }
};

class Host {
 public:
  Host();
  virtual ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  virtual std::unique_ptr<Surface> CreateSurface(Window& window) = 0;
  virtual Size ScreenSize() = 0;
  virtual int64_t NowMs() = 0;
  // A folder picked by the user (true) or a cancel (false).
  virtual bool ChooseFolder(Window* owner, const std::string& title, const std::string& start, std::string* folder) = 0;
  virtual void ShowMessageDialog(Window* owner, const std::string& title, const std::string& text) = 0;
  virtual bool IsHeadless() const = 0;

  // Any thread. Runs `task` on the UI thread after everything posted before it.
  void Post(std::function<void()> task);
  // Runs posted work, timers and input until done() is true; false when the host had to
  // give up (a headless host with nothing left that could ever make done() true).
  bool RunUntil(const std::function<bool()>& done);
  // The program's main loop: runs until PostQuit; returns the quit code.
  int RunMessageLoop();
  // Any thread.
  void PostQuit(int code);
  bool QuitRequested() const;

  // Timers of windows (ids are per window). Re-setting an id restarts its period.
  void SetTimer(Window* window, int id, int periodMs);
  bool KillTimer(Window* window, int id);
  void KillTimers(Window* window);
  bool HasTimer(const Window* window, int id) const;

  // Windows alive on this host, for routing posted messages safely.
  void RegisterWindow(Window* window);
  void UnregisterWindow(Window* window);
  bool IsAlive(uint64_t windowSerial) const;
  Window* WindowBySerial(uint64_t serial) const;

 protected:
  // Blocks until posted work, input or the deadline (absent: no timer pending). Returns
  // false when nothing can arrive any more.
  virtual bool WaitForWork(std::optional<int64_t> deadlineMs) = 0;
  // Any thread: interrupts WaitForWork.
  virtual void Wake() = 0;
  // Runs every posted task present now, then every due timer; true if anything ran.
  bool RunReady();
  bool HasPosted() const;
  std::optional<int64_t> NextTimerDue() const;
  // Fires the earliest timer due at or before `now`; false when none.
  bool FireOneDueTimer(int64_t now, int64_t* dueTime);

 private:
  struct TimerKey {
    uint64_t window;
    int id;
    bool operator<(const TimerKey& o) const { return window != o.window ? window < o.window : id < o.id; }
  };
  struct Timer {
    int periodMs;
    int64_t due;
    uint64_t order;
  };

  mutable std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  bool quit_ = false;
  int quitCode_ = 0;
  std::map<TimerKey, Timer> timers_;
  uint64_t timerOrder_ = 0;
  std::map<uint64_t, Window*> windows_;
};

// The host of the process, set once at start-up (tests install their own).
void SetCurrentHost(Host* host);
Host* CurrentHost();

}  // namespace ui
