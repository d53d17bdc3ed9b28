// The host on a real display: each Window is an undecorated GTK 3 top-level window that the
// toolkit paints into; mouse, wheel and keys go to the Window; GTK's folder chooser and
// message dialog serve as the system's. GTK is used on the UI thread only: a system message
// asked for from another thread is handed to the UI thread, and the asking thread waits
// for the user to dismiss it.
#pragma once

#include <memory>
#include <thread>

#include "ui/toolkit/Host.h"

namespace ui {

class GtkHost : public Host {
 public:
  // Null when GTK cannot open a display.
  static std::unique_ptr<GtkHost> Create();
  ~GtkHost() override;

  std::unique_ptr<Surface> CreateSurface(Window& window) override;
  Size ScreenSize() override;
  int64_t NowMs() override;
  bool ChooseFolder(Window* owner, const std::string& title, const std::string& start, std::string* folder) override;
  void ShowMessageDialog(Window* owner, const std::string& title, const std::string& text) override;
  bool IsHeadless() const override { return false; }

  // Puts a press and release at a client point into GTK's event queue, as the display
  // would; they arrive through the same path as real input.
  bool QueueClick(Window& window, Point p);
  // Whether the window's native surface is on screen (mapped).
  bool IsMapped(const Window& window) const;
  // Whether the desktop shows it minimised.
  bool IsIconified(const Window& window) const;
  // The X window id of the window (for xdotool and xprop); 0 when not on X11 or not realised.
  unsigned long NativeId(const Window& window) const;
  // What the display shows where the window is, in device pixels (covered parts show what
  // covers them); null when it cannot be read.
  std::shared_ptr<Bitmap> CaptureScreen(const Window& window);
  // What the display shows in a rectangle of the screen (units; device pixels at scale > 1).
  std::shared_ptr<Bitmap> CaptureScreenArea(const Rect& area, int scale = 1);
  // The system message of the platform layer, shown on the UI thread from any thread.
  void ShowSystemMessage(const std::string& title, const std::string& text);

 protected:
  bool WaitForWork(std::optional<int64_t> deadlineMs) override;
  void Wake() override;

 private:
  GtkHost();
  std::thread::id uiThread_;
};

}  // namespace ui
