/*
 * Runs the toolkit without a display, with inert surfaces, a clock that is either virtual or
 * monotonic, and synthetic input driven straight into a Window. WaitForWork is where the two
 * clocks part: on the virtual clock a wait with a deadline jumps the clock there, while on the
 * real clock it sleeps on wakeCv_ until Wake or the deadline. AdvanceClock and RunPending let a
 * test run timers and posted work in due order, and Click, ClickAt, TypeText, PressKey and
 * Snapshot render the window before acting on its controls or picture.
 */
#include "ui/host/HeadlessHost.h"

#include <algorithm>
#include <chrono>

#include "log/Log.h"
#include "ui/toolkit/Window.h"

namespace ui {

namespace {

class HeadlessSurface : public Surface {
 public:
  void SetBounds(const Rect&) override {}
  void Show(bool) override {}
  void Minimise() override {}
  void Restore() override {}
  void SetTitle(const std::string&) override {}
  void Invalidate() override {}
  void Present() override {}
  void BeginMoveDrag(Point) override {}
  void SetInputEnabled(bool) override {}
  void BringToFront() override {}
  void SetIcon(const std::shared_ptr<Bitmap>&) override {}
};

// Integer halves: a rect from 10 to 31 wide gives x 20.
Point Centre(const Rect& r) { return {r.left + r.Width() / 2, r.top + r.Height() / 2}; }

}  // namespace

HeadlessHost::HeadlessHost(Clock clock) : mode_(clock) {}

int64_t HeadlessHost::NowMs() {
  // The virtual clock moves only through WaitForWork and AdvanceClock.
  if (mode_ == Clock::kVirtual) return clock_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
HeadlessHost::~HeadlessHost() = default;

std::unique_ptr<Surface> HeadlessHost::CreateSurface(Window&) { return std::make_unique<HeadlessSurface>(); }

bool HeadlessHost::ChooseFolder(Window*, const std::string&, const std::string&, std::string* folder) {
  // Returns the choice set by SetFolderChoice; folder is untouched when none was picked.
  if (folderPicked_) *folder = folderChoice_;
  return folderPicked_;
}

void HeadlessHost::ShowMessageDialog(Window*, const std::string& title, const std::string& text) {
  LOG(INFO) << " " << title << ": " << text;
  // Only the text is kept, not the title.
  dialogs_.push_back(text);
}

void HeadlessHost::Wake() {
  std::lock_guard<std::mutex> lock(wakeMutex_);
  // Set under the mutex so a waiter between its check and its sleep cannot miss it.
  woken_ = true;
  wakeCv_.notify_all();
}

bool HeadlessHost::WaitForWork(std::optional<int64_t> deadlineMs) {
  if (HasPosted()) return true;
  if (idleHook_ && idleHook_()) return true;
  std::unique_lock<std::mutex> lock(wakeMutex_);
  if (deadlineMs && mode_ == Clock::kVirtual) {
    // The clock never moves back; a deadline already past returns without a jump.
    if (*deadlineMs > clock_) clock_ = *deadlineMs;
    return true;
  }
  if (deadlineMs) {
    wakeCv_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, *deadlineMs - NowMs())),
                     [this] { return woken_; });
    // Each wait consumes the wake-up, so one Wake ends one wait.
    woken_ = false;
    return true;
  }
  if (mode_ == Clock::kReal) {
    // The program without a display: only work posted from another thread can come.
    wakeCv_.wait(lock, [this] { return woken_; });
    woken_ = false;
    return true;
  }
  bool woke = wakeCv_.wait_for(lock, std::chrono::milliseconds(stallTimeoutMs_), [this] { return woken_; });
  woken_ = false;
  // False only when the stall timeout passes with no wake and nothing posted, which lets the loop
  // give up.
  return woke || HasPosted();
}

void HeadlessHost::RunPending() {
  while (RunReady()) {
  }
}

void HeadlessHost::AdvanceClock(int64_t ms) {
  // E.g. clock 0, timers at 30 and 70, ms 50: the timer at 30 runs at clock 30, 70 is past the
  // target, and the clock ends at 50.
  int64_t target = clock_ + ms;
  RunPending();
  for (;;) {
    // Asked again each round, so a timer added by a timer that has just run, if due by the target,
    // also runs.
    std::optional<int64_t> due = NextTimerDue();
    if (!due || *due > target) break;
    // An overdue timer runs at the present time instead of moving the clock back.
    if (*due > clock_) clock_ = *due;
    RunPending();
  }
  clock_ = target;
  RunPending();
}

bool HeadlessHost::Click(Window& window, const std::string& controlName) {
  // Rendering first lays out the controls so their rects are current.
  window.Render();
  Control* control = window.FindControl(controlName);
  if (!control || !control->IsShown() || control->GetRect().IsEmpty()) return false;
  return ClickAt(window, Centre(control->GetRect()));
}

bool HeadlessHost::ClickAt(Window& window, Point p) {
  window.Render();
  // A move first so hover state is set as with a real mouse.
  window.HandleMouseMove(p);
  window.HandleMouseDown(p);
  window.HandleMouseUp(p);
  return true;
}

void HeadlessHost::TypeText(Window& window, const std::string& utf8) { window.HandleTextInput(utf8); }

void HeadlessHost::PressKey(Window& window, int key) { window.HandleKey(key); }

bool HeadlessHost::Snapshot(Window& window, const std::string& pngPath) {
  std::shared_ptr<Bitmap> picture = window.Render();
  return picture && picture->WritePng(pngPath);
}

}  // namespace ui
