// Tests of the GTK host on a real X display (the test run's Xvfb): windows from the embedded
// skin, the loop run for a while, and what the display shows compared with what the window
// painted.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "resources/SkinArchive.h"
#include "ui/host/GtkHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Bitmap.h"
#include "ui/toolkit/Window.h"

namespace ui {

class GtkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display && !host_) host_ = GtkHost::Create().release();
  }
  void SetUp() override {
    if (!host_) GTEST_SKIP() << "no display (run under xvfb-run)";
    SetCurrentHost(host_);
    SetResources(std::make_shared<ArchiveResourceProvider>(*resources::SkinArchive::Embedded()));
  }
  void TearDown() override { SetCurrentHost(nullptr); }

  // Runs the loop for `ms` of real time (a ticking timer keeps it checking the time).
  void RunFor(Window& window, int ms) {
    window.SetTimer(kTickTimer, 20);
    const int64_t end = host_->NowMs() + ms;
    host_->RunUntil([&] { return host_->NowMs() >= end; });
    window.KillTimer(kTickTimer);
  }
  // Runs the loop until `done` or 10 s; the result of `done`.
  template <class F>
  bool RunUntil(Window& window, F done) {
    window.SetTimer(kTickTimer, 20);
    const int64_t end = host_->NowMs() + 10000;
    host_->RunUntil([&] { return done() || host_->NowMs() >= end; });
    window.KillTimer(kTickTimer);
    return done();
  }
  // Shows the main layout at 650 x 360 and waits until it is on screen and painted.
  void ShowMain(Window& window, const std::string& className = "QZ_UI_Frame_GtkTest") {
    ASSERT_TRUE(window.Create(nullptr, "InstallMainWnd.xml", className, "Brindle"));
    window.ResizeClient(650, 360);
    window.CenterWindow();
    window.ShowWindow(true);
    ASSERT_TRUE(RunUntil(window, [&] { return host_->IsMapped(window); }));
    RunFor(window, 300);
  }
  // Pixels (inside a margin that leaves out the round corners) where the display differs
  // from the window's own picture by more than a rounding step; `skip` is left out too.
  static int DifferingPixels(const Bitmap& shown, const Bitmap& painted, Rect skip = {}) {
    int differing = 0;
    for (int y = 3; y < painted.Height() - 3; ++y) {
      for (int x = 3; x < painted.Width() - 3; ++x) {
        if (skip.Contains({x, y})) continue;
        const Color a = shown.PixelAt(x, y), b = painted.PixelAt(x, y);
        for (int shift : {0, 8, 16}) {
          if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) {
            ++differing;
            break;
          }
        }
      }
    }
    return differing;
  }

  static constexpr int kTickTimer = 99999;
  static inline GtkHost* host_ = nullptr;
};

}  // namespace ui
