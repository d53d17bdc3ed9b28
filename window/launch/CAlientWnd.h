// The small waiting window shown while the installed product starts: a looping animation
// of 21 frames (skin/gif/bg00.png ... bg20.png, one every 50 ms on timer 1000) while a worker
// thread starts the product. On success the window stays `Gif_duration` seconds more and
// closes; on failure the start error "DL019" is recorded, the user is told to use the
// desktop shortcut (the plain system message), and the window closes once that message is
// dismissed. It has no buttons; clicks do nothing.
//
//   wnd::CAlientWnd::Run(adminFlag, "\"/opt/Brindle/brindle\"", "Brindle", gifDuration, language);
//
// UI thread only (the worker only posts to the window). The window deletes itself once it
// has closed and its worker has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "ui/toolkit/Window.h"

namespace wnd {

class CAlientWnd : public ui::Window {
 public:
  static constexpr int kFrameTimer = 1000;
  static constexpr int kFrameMs = 50;
  static constexpr int kFrameCount = 21;
  // Ends the stay after a successful start.
  static constexpr int kStayTimer = 1001;

  // How the product is started: FuntionImpl::StartTargetMainExe (0 success, else failure).
  using Starter = std::function<int(const std::string& quotedPath, int adminFlag)>;

  // Creates the window (titled with the software name, centred on the screen) and runs it
  // until it closes. Returns at once, starting nothing, when no window can be made.
  static void Run(int adminFlag, const std::string& quotedProductPath, const std::string& softwareName,
                  int gifDurationSeconds, int languageIndex);

  // The two steps of Run, for callers that need the window between them (tests). Allocate
  // with new; the window deletes itself after it has closed.
  CAlientWnd(int adminFlag, std::string quotedProductPath, std::string softwareName, int gifDurationSeconds,
             int languageIndex, Starter starter = nullptr);
  ~CAlientWnd() override;
  // Builds the window, starts the animation and the worker; false when the window cannot
  // be built (nothing is started and the caller still owns the object).
  bool CreateWnd();
  void RunModal();

  // The process-wide frame counter (the next tick shows frame counter % 21).
  static int FrameCounter();

 protected:
  void InitWindow() override;
  bool HandleCustomMessage(uint32_t message, int64_t wparam, int64_t lparam) override;
  void OnTimer(int id) override;
  void OnFinalMessage() override;

 private:
  void Work();
  void WaitForWorker();

  int adminFlag_;
  std::string quotedProductPath_;
  std::string softwareName_;
  int gifDurationSeconds_;
  int languageIndex_;
  Starter starter_;
  ui::Control* foreImage_ = nullptr;
  std::thread worker_;
  std::atomic<bool> workerDone_{false};
};

}  // namespace wnd
