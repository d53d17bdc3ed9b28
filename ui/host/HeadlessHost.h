// A host without a display: windows paint into their backing pictures only, time is a
// clock the caller advances, and input is synthesised (a click on a control by name or at
// a point, typed text). Used by tests, snapshots and by the program when no display exists.
//
// While a loop waits with nothing posted, the clock jumps to the next timer, so a modal
// window that closes itself from a timer finishes at once. With neither work nor timers it
// runs the idle hook (a test's script of clicks); when that does nothing either, it waits
// for work posted from other threads for up to `stallTimeoutMs` of real time, then gives up.
// On the real clock loops sleep until the next timer or posted work, and never give up.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ui/toolkit/Host.h"

namespace ui {

class HeadlessHost : public Host {
 public:
  // kVirtual: the test clock described above. kReal: the program on a machine without a
  // display; time is the monotonic clock and loops sleep until the next timer.
  enum class Clock { kVirtual, kReal };
  explicit HeadlessHost(Clock clock = Clock::kVirtual);
  ~HeadlessHost() override;

  std::unique_ptr<Surface> CreateSurface(Window& window) override;
  Size ScreenSize() override { return screen_; }
  int64_t NowMs() override;
  bool ChooseFolder(Window* owner, const std::string& title, const std::string& start, std::string* folder) override;
  void ShowMessageDialog(Window* owner, const std::string& title, const std::string& text) override;
  bool IsHeadless() const override { return true; }

  // Moves the clock forward, running posted work and every timer in the order they fall due.
  void AdvanceClock(int64_t ms);
  // Runs what is posted and due now.
  void RunPending();

  // Synthetic input. False when the control is missing, hidden or has no area.
  bool Click(Window& window, const std::string& controlName);
  bool ClickAt(Window& window, Point p);
  void TypeText(Window& window, const std::string& utf8);
  void PressKey(Window& window, int key);
  // Renders the window and writes it as PNG.
  bool Snapshot(Window& window, const std::string& pngPath);

  void SetScreenSize(Size size) { screen_ = size; }
  void SetFolderChoice(bool picked, const std::string& folder) {
    folderPicked_ = picked;
    folderChoice_ = folder;
  }
  const std::vector<std::string>& Dialogs() const { return dialogs_; }
  // Runs whenever a loop has nothing to do; return true when it did something.
  void SetIdleHook(std::function<bool()> hook) { idleHook_ = std::move(hook); }
  void SetStallTimeoutMs(int ms) { stallTimeoutMs_ = ms; }

 protected:
  bool WaitForWork(std::optional<int64_t> deadlineMs) override;
  void Wake() override;

 private:
  Clock mode_;
  int64_t clock_ = 0;
  Size screen_{1280, 1024};
  bool folderPicked_ = false;
  std::string folderChoice_;
  std::vector<std::string> dialogs_;
  std::function<bool()> idleHook_;
  int stallTimeoutMs_ = 10000;
  std::mutex wakeMutex_;
  std::condition_variable wakeCv_;
  bool woken_ = false;
};

}  // namespace ui
