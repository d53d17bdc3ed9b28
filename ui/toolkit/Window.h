// A window built from a layout entry: owns its control tree, font table, image cache and
// backing picture; routes input to controls, notifications, timers and posted messages to
// its handlers; runs modally. Subclasses override InitWindow, Notify, HandleCustomMessage,
// OnTimer, OnClose and OnFinalMessage (a window that deletes itself does it there); tests can
// set the same hooks as functions instead.
//
// Everything runs on the UI thread except PostMessage and PostTask, which any thread may call:
// the work runs on the UI thread in the order it was posted, and is dropped when the window
// has gone by then.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/Bitmap.h"
#include "ui/toolkit/Control.h"
#include "ui/toolkit/FontTable.h"
#include "ui/toolkit/Geometry.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/WindowProperties.h"

namespace platform {
class WindowPresence;
}

namespace ui {

class Combo;
class Host;
class Option;
class Surface;
struct LayoutDocument;

// Message numbers as the Windows original: the close request and the first custom message.
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgUser = 0x0400;

struct Notification {
  std::string type;
  Control* sender = nullptr;
  int64_t wparam = 0;
};

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Builds the control tree of a layout entry ("InstallMainWnd.xml"; the skin root "skin\"
  // is the archive's root) and its hidden native window on the current host, then calls
  // InitWindow. False when there is no host or the layout cannot be built.
  bool Create(Window* owner, const std::string& layoutEntry, const std::string& className,
              const std::string& title, uint32_t style = 0);
  bool IsCreated() const { return root_ != nullptr; }
  const std::string& ClassName() const { return className_; }
  const std::string& Title() const { return title_; }
  uint64_t Serial() const { return serial_; }
  Window* Owner() const { return owner_; }
  Host* GetHost() const { return host_; }
  Surface* GetSurface() const { return surface_.get(); }

  // Position and visibility (screen coordinates).
  void CenterWindow();
  void ShowWindow(bool show = true);
  bool IsVisible() const { return visible_; }
  // Keeps the top-left corner.
  void ResizeClient(int width, int height);
  void SetPos(const Rect& screenRect);
  const Rect& GetPos() const { return pos_; }
  // From the host: the desktop moved the window (the user dragged it); nothing is re-sent.
  void NoteMovedTo(Point screenTopLeft);
  Size ClientSize() const { return {pos_.Width(), pos_.Height()}; }
  void Minimise();
  void Restore();
  // An image of the archive or of the image cache; false when it cannot be found.
  bool SetIcon(const std::string& imageName);
  bool IsMinimised() const { return minimised_; }

  // Shows the window and runs the loop until it closes; returns the close code. The owner
  // takes no input meanwhile.
  int ShowModal();
  // Posts the close request; the window closes when it is handled (see OnClose).
  void Close(int code = 0);
  bool IsClosed() const { return closed_; }

  // Any thread.
  void PostMessage(uint32_t message, int64_t wparam = 0, int64_t lparam = 0);
  void PostTask(std::function<void()> task);

  // Timers by id; setting an existing id restarts it.
  void SetTimer(int id, int periodMs);
  // A timer whose ticks go to `onTick` instead of OnTimer, so a helper object can run on
  // the window's timers without the window forwarding them. Re-setting the id without a
  // handler restarts it and keeps the handler; KillTimer and closing drop it.
  void SetTimer(int id, int periodMs, std::function<void()> onTick);
  bool KillTimer(int id);
  bool HasTimer(int id) const;

  // Controls.
  Control* Root() const { return root_.get(); }
  Control* FindControl(const std::string& name) const;
  // Null when absent or when the control is of another kind.
  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindControl(name));
  }
  Control* FindControlAt(Point clientPoint) const;
  std::vector<Option*> OptionsOfGroup(const std::string& group) const;

  ImageCache& Images() { return images_; }
  const FontTable& Fonts() const { return fonts_; }
  const WindowProperties& Properties() const { return properties_; }

  // Painting. The window keeps its picture in a backing bitmap of its client size.
  void Invalidate();
  void NeedLayout();
  // Arranges and repaints what is out of date; returns the backing picture.
  std::shared_ptr<Bitmap> Render();
  // Draws a named image (image cache) straight onto the window over a control's rectangle,
  // until the next repaint; false when the image or control is missing.
  bool DrawImageOver(const std::string& imageName, Control* control);
  // Repaints one control onto the picture (over what DrawImageOver put there).
  void RepaintControl(Control* control);

  // Input from the host, in client coordinates.
  void HandleMouseMove(Point p);
  void HandleMouseDown(Point p);
  void HandleMouseUp(Point p);
  void HandleMouseLeave();
  void HandleWheel(Point p, int deltaY);
  void HandleKey(int key);
  void HandleTextInput(const std::string& utf8);
  // True where a press drags the window: inside the caption area and not on a control
  // that takes the click.
  bool IsCaptionAt(Point p) const;
  Control* FocusedControl() const { return focused_; }
  // The keyboard of a dialog: Return presses the button named `accept` (or the focused
  // button), Escape presses `cancel`; either name may be empty. Tab then moves the focus
  // between the shown, enabled buttons and edit boxes; Space presses a focused button.
  void SetDialogKeys(const std::string& accept, const std::string& cancel);
  bool WantsHandCursor(Point p) const;

  // Hooks (the defaults call the functions set below).
  virtual void InitWindow() {}
  virtual void Notify(Notification& notification);
  virtual bool HandleCustomMessage(uint32_t message, int64_t wparam, int64_t lparam);
  virtual void OnTimer(int id);
  // The close request is being handled (code: the close code); the window then closes.
  virtual void OnClose(int code) {}
  // Last call after the window closed; a window that owns itself may delete itself here.
  virtual void OnFinalMessage() {}
  // The desktop asks the window to close (its close control, Alt+F4). Default: Close(0); a
  // window that asks before closing routes it to its own close request.
  virtual void OnSystemClose() { Close(0); }

  void SetNotifyHandler(std::function<void(Notification&)> handler) { notifyHandler_ = std::move(handler); }
  void SetMessageHandler(std::function<bool(uint32_t, int64_t, int64_t)> handler) {
    messageHandler_ = std::move(handler);
  }
  void SetTimerHandler(std::function<void(int)> handler) { timerHandler_ = std::move(handler); }

  // For controls and the host.
  void SendNotify(const std::string& type, Control* sender, int64_t wparam);
  void DispatchTimer(int id);
  void DispatchMessage(uint32_t message, int64_t wparam, int64_t lparam);
  void OpenPopup(Combo* combo);
  void ClosePopup(Combo* combo);

 private:
  void Adopt(LayoutDocument& document);
  void DoClose(int code);
  void Paint(void* cairo);
  Control* InteractiveAt(Point p) const;
  void SetFocus(Control* control);
  void MoveFocus();
  bool PressButton(Control* control);

  Host* host_ = nullptr;
  Window* owner_ = nullptr;
  uint64_t serial_;
  std::string className_;
  std::string title_;
  uint32_t style_ = 0;
  std::unique_ptr<Control> root_;
  FontTable fonts_;
  WindowProperties properties_;
  ImageCache images_;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<platform::WindowPresence> presence_;
  Rect pos_;
  bool visible_ = false;
  bool minimised_ = false;
  bool closed_ = false;
  int closeCode_ = 0;
  bool inModal_ = false;
  bool finalPending_ = false;
  bool layoutDirty_ = true;
  bool paintDirty_ = true;
  std::shared_ptr<Bitmap> backing_;
  Control* hover_ = nullptr;
  Control* captured_ = nullptr;
  Control* focused_ = nullptr;
  Combo* popup_ = nullptr;
  std::string acceptButton_;
  std::string cancelButton_;
  std::function<void(Notification&)> notifyHandler_;
  std::function<bool(uint32_t, int64_t, int64_t)> messageHandler_;
  std::function<void(int)> timerHandler_;
  std::map<int, std::function<void()>> timerCallbacks_;
};

}  // namespace ui
