/*
 * Builds a window from a layout document, routes host input to its controls and keeps its picture
 * in a backing bitmap. Create reads the layout, adopts the control tree, registers with the host,
 * makes the surface and only then calls InitWindow. Invalidate and NeedLayout only set dirty
 * flags, and Render does the arranging and painting later. Posted messages, tasks and presence
 * requests carry the window's serial rather than a pointer, so work for a window the host no
 * longer knows is dropped. Closing goes through DoClose once, and OnFinalMessage waits until a
 * running modal loop has returned.
 */
#include "ui/toolkit/Window.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "log/Log.h"
#include "platform/WindowPresence.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Container.h"
#include "ui/toolkit/Host.h"
#include "ui/toolkit/Keys.h"
#include "ui/toolkit/LayoutReader.h"
#include "ui/toolkit/Option.h"
#include "ui/toolkit/Painter.h"
#include "ui/toolkit/ResourceProvider.h"
#include "ui/toolkit/RoundedRect.h"

namespace ui {

namespace {
// Each window takes the next value at construction, so serials are unique within the process and
// start at 1.
std::atomic<uint64_t> g_nextSerial{1};

// A depth-first walk of the whole tree that appends, in tree order, every Option whose group
// matches. Containers are searched whether or not they are Options themselves, and a null control
// ends a branch.
void CollectOptions(Control* control, const std::string& group, std::vector<Option*>* out) {
  if (!control) return;
  if (auto* option = dynamic_cast<Option*>(control)) {
    if (option->Group() == group) out->push_back(option);
  }
  if (Container* container = control->AsContainer()) {
    for (auto& child : container->Children()) CollectOptions(child.get(), group, out);
  }
}

// True only when the control and every ancestor up to the root are enabled. A null control counts
// as enabled.
bool EnabledChain(const Control* c) {
  for (; c; c = c->Parent()) {
    if (!c->IsEnabled()) return false;
  }
  return true;
}
}  // namespace

Window::Window() : serial_(g_nextSerial++) {}

Window::~Window() {
  if (host_) host_->UnregisterWindow(this);
}

bool Window::Create(Window* owner, const std::string& layoutEntry, const std::string& className,
                    const std::string& title, uint32_t style) {
  host_ = CurrentHost();
  if (!host_) {
    LOG(INFO) << " toolkit: no UI host; window " << className << " not created";
    return false;
  }
  LayoutDocument document;
  LayoutReader reader(Resources());
  // On failure nothing is assigned yet, and root_ stays null, so IsCreated stays false.
  if (!reader.Read(layoutEntry, &document) || !document.root) return false;
  owner_ = owner;
  className_ = className;
  title_ = title;
  style_ = style;
  Adopt(document);
  // Registration comes before any posted work can arrive, because the presence callback and
  // PostMessage find the window again through WindowBySerial.
  host_->RegisterWindow(this);
  Size size = properties_.size;
  // A layout without a positive width and height gets 600 by 400.
  if (size.width <= 0 || size.height <= 0) size = {600, 400};
  pos_ = Rect::FromSize(0, 0, size.width, size.height);
  surface_ = host_->CreateSurface(*this);
  surface_->SetTitle(title_);
  surface_->SetBounds(pos_);
  if (!className_.empty()) {
    Host* host = host_;
    uint64_t serial = serial_;
    // The callback captures the host and serial, not this, and posts the restore. The window is
    // looked up again when the task runs, so one destroyed in the meantime is skipped.
    presence_ = platform::WindowPresence::Publish(className_, [host, serial] {
      host->Post([host, serial] {
        if (Window* w = host->WindowBySerial(serial)) {
          w->Restore();
          w->ShowWindow(true);
          if (w->surface_) w->surface_->BringToFront();
        }
      });
    });
  }
  // InitWindow runs last, when the tree, surface and registration are all in place.
  InitWindow();
  return true;
}

void Window::Adopt(LayoutDocument& document) {
  properties_ = document.window;
  fonts_ = document.fonts;
  root_ = std::move(document.root);
  root_->AttachTo(this, nullptr);
  // Both flags are set, so the first Render arranges and paints everything.
  layoutDirty_ = paintDirty_ = true;
}

// ---- position -------------------------------------------------------------------------------

void Window::CenterWindow() {
  Rect area;
  // The window is centred over the owner only while the owner is visible and not minimised;
  // otherwise it is centred on the screen. For example, a 1920 by 1080 screen and a 600 by 400
  // window give x 660 and y 340. A negative result, such as a window wider than its owner, is
  // clamped to 0.
  if (owner_ && owner_->IsVisible() && !owner_->IsMinimised()) {
    area = owner_->GetPos();
  } else {
    Size screen = host_ ? host_->ScreenSize() : Size{1280, 1024};
    area = Rect::FromSize(0, 0, screen.width, screen.height);
  }
  int x = area.left + (area.Width() - pos_.Width()) / 2;
  int y = area.top + (area.Height() - pos_.Height()) / 2;
  SetPos(Rect::FromSize(std::max(0, x), std::max(0, y), pos_.Width(), pos_.Height()));
}

void Window::ShowWindow(bool show) {
  visible_ = show;
  // Showing clears the minimised flag; hiding leaves it as it is.
  if (show) minimised_ = false;
  if (surface_) surface_->Show(show);
}

void Window::ResizeClient(int width, int height) {
  SetPos(Rect::FromSize(pos_.left, pos_.top, std::max(1, width), std::max(1, height)));
}

void Window::SetPos(const Rect& screenRect) {
  // Only a change of size needs a new layout; a pure move just updates the bounds.
  bool resized = screenRect.Width() != pos_.Width() || screenRect.Height() != pos_.Height();
  pos_ = screenRect;
  if (resized) NeedLayout();
  if (surface_) surface_->SetBounds(pos_);
}

void Window::NoteMovedTo(Point topLeft) {
  // Only the record is updated; SetBounds is not called, so the surface is not told to move again.
  pos_ = Rect::FromSize(topLeft.x, topLeft.y, pos_.Width(), pos_.Height());
}

void Window::Minimise() {
  minimised_ = true;
  if (surface_) surface_->Minimise();
}

bool Window::SetIcon(const std::string& imageName) {
  std::shared_ptr<Bitmap> icon = images_.Get(imageName);
  if (!icon) return false;
  if (surface_) surface_->SetIcon(icon);
  return true;
}

void Window::Restore() {
  if (!minimised_) return;
  minimised_ = false;
  if (surface_) surface_->Restore();
}

// ---- lifetime -------------------------------------------------------------------------------

int Window::ShowModal() {
  // Returns -1 for a window that is not created or is already closed.
  if (!IsCreated() || closed_) return -1;
  if (owner_ && owner_->surface_) owner_->surface_->SetInputEnabled(false);
  ShowWindow(true);
  inModal_ = true;
  // A loop that stops without the window closing is followed by a forced close with code 0, so
  // closeCode_ always holds a real close code afterwards.
  if (!host_->RunUntil([this] { return closed_; })) {
    LOG(INFO) << " toolkit: modal loop of " << className_ << " ended without a close; closing with 0";
    DoClose(0);
  }
  inModal_ = false;
  // The code is read before OnFinalMessage, since that call may delete the window; nothing touches
  // members after it.
  int code = closeCode_;
  if (owner_ && owner_->surface_) {
    owner_->surface_->SetInputEnabled(true);
    // An owner the modal window hid stays hidden (presenting would show it again).
    if (owner_->visible_) owner_->surface_->BringToFront();
  }
  if (finalPending_) {
    finalPending_ = false;
    OnFinalMessage();  // may delete this
  }
  return code;
}

// Closing is asynchronous: OnClose runs later from the host queue, not inside the caller.
void Window::Close(int code) { PostMessage(kMsgClose, code, 0); }

void Window::DoClose(int code) {
  // Runs only once. Later close messages are also dropped by DispatchMessage's closed_ check.
  if (closed_) return;
  // OnClose still sees an open, visible window.
  OnClose(code);
  closed_ = true;
  closeCode_ = code;
  if (popup_) popup_->CloseDrop();
  visible_ = false;
  if (surface_) surface_->Show(false);
  // Timers are killed and their callbacks dropped, so no tick arrives after the close. Resetting
  // presence stops further restore requests.
  host_->KillTimers(this);
  timerCallbacks_.clear();
  presence_.reset();
  // During ShowModal the final call waits until the loop and the owner's re-enabling are done.
  if (inModal_) finalPending_ = true;
  else OnFinalMessage();  // may delete this
}

void Window::PostMessage(uint32_t message, int64_t wparam, int64_t lparam) {
  // Before Create this falls back to the current host; with no host at all, the message is
  // dropped.
  Host* host = host_ ? host_ : CurrentHost();
  if (!host) return;
  uint64_t serial = serial_;
  host->Post([host, serial, message, wparam, lparam] {
    if (Window* w = host->WindowBySerial(serial)) w->DispatchMessage(message, wparam, lparam);
  });
}

void Window::PostTask(std::function<void()> task) {
  Host* host = host_ ? host_ : CurrentHost();
  if (!host) return;
  uint64_t serial = serial_;
  host->Post([host, serial, task = std::move(task)] {
    if (host->WindowBySerial(serial)) task();
  });
}

void Window::DispatchMessage(uint32_t message, int64_t wparam, int64_t lparam) {
  if (closed_) return;
  if (message == kMsgClose) {
    // The close code comes from wparam, narrowed to int.
    DoClose(static_cast<int>(wparam));
    return;
  }
  // The handled flag returned here is not used.
  HandleCustomMessage(message, wparam, lparam);
}

bool Window::HandleCustomMessage(uint32_t message, int64_t wparam, int64_t lparam) {
  return messageHandler_ ? messageHandler_(message, wparam, lparam) : false;
}

void Window::SetTimer(int id, int periodMs) {
  if (host_ && !closed_) host_->SetTimer(this, id, periodMs);
}

void Window::SetTimer(int id, int periodMs, std::function<void()> onTick) {
  if (!host_ || closed_) return;
  timerCallbacks_[id] = std::move(onTick);
  host_->SetTimer(this, id, periodMs);
}

bool Window::KillTimer(int id) {
  timerCallbacks_.erase(id);
  return host_ ? host_->KillTimer(this, id) : false;
}
bool Window::HasTimer(int id) const { return host_ ? host_->HasTimer(this, id) : false; }

void Window::DispatchTimer(int id) {
  if (closed_) return;
  auto callback = timerCallbacks_.find(id);
  // A callback registered for the id takes precedence over OnTimer.
  if (callback == timerCallbacks_.end()) {
    OnTimer(id);
    return;
  }
  // A copy: the handler may kill or re-set its own timer.
  std::function<void()> onTick = callback->second;
  onTick();
}

void Window::OnTimer(int id) {
  if (timerHandler_) timerHandler_(id);
}

void Window::Notify(Notification& notification) {
  if (notifyHandler_) notifyHandler_(notification);
}

void Window::SendNotify(const std::string& type, Control* sender, int64_t wparam) {
  Notification n{type, sender, wparam};
  Notify(n);
}

// ---- controls -------------------------------------------------------------------------------

Control* Window::FindControl(const std::string& name) const {
  // An empty name never matches.
  if (!root_ || name.empty()) return nullptr;
  return root_->FindByName(name);
}

Control* Window::FindControlAt(Point p) const { return root_ ? root_->FindAt(p) : nullptr; }

std::vector<Option*> Window::OptionsOfGroup(const std::string& group) const {
  std::vector<Option*> out;
  CollectOptions(root_.get(), group, &out);
  return out;
}

// ---- painting -------------------------------------------------------------------------------

void Window::Invalidate() {
  paintDirty_ = true;
  if (surface_) surface_->Invalidate();
}

void Window::NeedLayout() {
  layoutDirty_ = true;
  Invalidate();
}

std::shared_ptr<Bitmap> Window::Render() {
  Size size = ClientSize();
  const int scale = surface_ ? std::max(1, surface_->ScaleFactor()) : 1;
  // The backing bitmap is recreated when the client size or scale factor changes, and a new bitmap
  // forces a full repaint.
  if (!backing_ || backing_->Width() != size.width || backing_->Height() != size.height ||
      backing_->Scale() != scale) {
    backing_ = Bitmap::Create(std::max(1, size.width), std::max(1, size.height), scale);
    paintDirty_ = true;
  }
  // Layout comes before painting, because painting uses the arranged rectangles.
  if (layoutDirty_ && root_) {
    layoutDirty_ = false;
    root_->Arrange(Rect::FromSize(0, 0, size.width, size.height));
  }
  if (paintDirty_ && backing_) {
    paintDirty_ = false;
    cairo_t* cr = cairo_create(backing_->Surface());
    Paint(cr);
    cairo_destroy(cr);
  }
  return backing_;
}

void Window::Paint(void* cairo) {
  cairo_t* cr = static_cast<cairo_t*>(cairo);
  // Each paint first clears to full transparency and then draws over it, so rounded corners and a
  // transparent background stay transparent.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  Painter painter(cr, images_, fonts_, properties_);
  Size size = ClientSize();
  Rect all = Rect::FromSize(0, 0, size.width, size.height);
  // The radius is the smaller of the two corner sizes; for example, 8 by 6 gives 6.
  int radius = std::min(properties_.roundCorner.width, properties_.roundCorner.height);
  Painter::Guard guard(painter);
  if (radius > 0) {
    // Everything inside the rounded outline; the corners stay transparent.
    AddRoundedRectPath(cr, 0, 0, size.width, size.height, radius);
    cairo_clip(cr);
  }
  if (!properties_.bkTrans) painter.FillRect(all, 0xFFFFFFFF);
  if (root_) root_->Paint(painter);
  // The open drop list is painted last, so it lies over the tree.
  if (popup_) popup_->PaintDrop(painter);
}

bool Window::DrawImageOver(const std::string& imageName, Control* control) {
  if (!control) return false;
  std::shared_ptr<Bitmap> image = images_.Get(imageName);
  if (!image) return false;
  // Render makes sure the backing is current. The image is then drawn without marking the picture
  // dirty, so the next repaint removes it.
  Render();
  cairo_t* cr = cairo_create(backing_->Surface());
  Painter painter(cr, images_, fonts_, properties_);
  ImageSpec spec;
  spec.file = imageName;
  painter.DrawImage(spec, control->GetRect());
  cairo_destroy(cr);
  if (surface_) surface_->Present();
  return true;
}

void Window::RepaintControl(Control* control) {
  if (!control || !control->IsShown()) return;
  Render();
  cairo_t* cr = cairo_create(backing_->Surface());
  Painter painter(cr, images_, fonts_, properties_);
  control->Paint(painter);
  cairo_destroy(cr);
  if (surface_) surface_->Present();
}

// ---- input ----------------------------------------------------------------------------------

Control* Window::InteractiveAt(Point p) const {
  // The walk goes up from the deepest control to the first one that wants the mouse. If that
  // control or any ancestor is disabled, the result is null rather than a control further up.
  for (Control* c = FindControlAt(p); c; c = c->Parent()) {
    if (c->WantsMouse()) return EnabledChain(c) ? c : nullptr;
  }
  return nullptr;
}

bool Window::IsCaptionAt(Point p) const {
  const Edges& caption = properties_.caption;
  // caption.bottom is the height from the top, so zero or less means there is no caption area. For
  // example, right margin 100 and bottom 30 in a 600-wide window accept x from left up to 499 and
  // y below 30.
  if (caption.bottom <= 0) return false;
  Size size = ClientSize();
  if (p.x < caption.left || p.x >= size.width - caption.right || p.y < caption.top || p.y >= caption.bottom)
    return false;
  Control* c = InteractiveAt(p);
  return !c || !c->TakesClickAt(p);
}

bool Window::WantsHandCursor(Point p) const {
  Control* c = InteractiveAt(p);
  return c && c->ShowsHandCursor(p);
}

void Window::HandleMouseMove(Point p) {
  if (closed_) return;
  // The drop list gets moves only while no control holds the capture.
  if (popup_ && popup_->DropRect().Contains(p) && !captured_) {
    popup_->DropMouseMove(p);
    return;
  }
  if (captured_) {
    captured_->OnMouseMove(p);
    return;
  }
  Control* target = InteractiveAt(p);
  // The old hover control gets its leave before the new one gets its enter.
  if (target != hover_) {
    if (hover_) hover_->OnMouseLeave();
    hover_ = target;
    if (hover_) hover_->OnMouseEnter();
  }
  if (target) target->OnMouseMove(p);
}

void Window::HandleMouseLeave() {
  if (hover_ && !captured_) {
    hover_->OnMouseLeave();
    hover_ = nullptr;
  }
}

void Window::HandleMouseDown(Point p) {
  if (closed_) return;
  Render();  // hit tests need the current layout
  // A press inside the drop list is acted on at release. A press anywhere else closes the list
  // first, and a press on the combo itself stops there.
  if (popup_) {
    if (popup_->DropRect().Contains(p)) return;  // handled on release
    Combo* open = popup_;
    open->CloseDrop();
    if (open->GetRect().Contains(p)) return;  // a click on the combo itself just closes it
  }
  // Hover is brought up to date before focus and capture change.
  HandleMouseMove(p);
  Control* target = InteractiveAt(p);
  // Focus goes to the target only when it wants focus; any other press clears the focus.
  SetFocus(target && target->WantsFocus() ? target : nullptr);
  if (!target) {
    if (IsCaptionAt(p) && surface_) surface_->BeginMoveDrag({pos_.left + p.x, pos_.top + p.y});
    return;
  }
  // A control in the caption area that does not take the click still lets the press drag the
  // window.
  if (IsCaptionAt(p) && surface_) {
    surface_->BeginMoveDrag({pos_.left + p.x, pos_.top + p.y});
    return;
  }
  captured_ = target;
  target->OnMouseDown(p);
}

void Window::HandleMouseUp(Point p) {
  if (closed_) return;
  // While a popup is open and nothing is captured, a release reaches only the drop list, or
  // nothing.
  if (popup_ && !captured_) {
    if (popup_->DropRect().Contains(p)) popup_->DropClick(p);
    return;
  }
  Control* target = captured_;
  captured_ = nullptr;
  if (!target) return;
  // A release counts as inside only while the control is still shown and enabled, so a control
  // disabled during the press reports outside.
  bool inside = target->GetRect().Contains(p) && target->IsShown() && EnabledChain(target);
  target->OnMouseUp(p, inside);
  if (!inside && hover_ == target) {
    hover_->OnMouseLeave();
    hover_ = nullptr;
  }
}

void Window::HandleWheel(Point p, int deltaY) {
  if (closed_) return;
  if (popup_ && popup_->DropRect().Contains(p)) {
    popup_->DropWheel(deltaY);
    return;
  }
  // The wheel goes up from the deepest control until one consumes it; no enabled check is made.
  for (Control* c = FindControlAt(p); c; c = c->Parent()) {
    if (c->OnWheel(deltaY)) return;
  }
}

void Window::SetFocus(Control* control) {
  // Setting the same control again sends no OnFocus calls.
  if (control == focused_) return;
  if (focused_) focused_->OnFocus(false);
  focused_ = control;
  if (focused_) focused_->OnFocus(true);
}

void Window::SetDialogKeys(const std::string& accept, const std::string& cancel) {
  acceptButton_ = accept;
  cancelButton_ = cancel;
}

bool Window::PressButton(Control* control) {
  auto* button = dynamic_cast<Button*>(control);
  if (!button || !button->IsShown() || !EnabledChain(button)) return false;
  button->Activate();
  return true;
}

void Window::MoveFocus() {
  std::vector<Control*> order;
  std::function<void(Control*)> collect = [&](Control* c) {
    if (!c->IsShown()) return;
    // Tab order is tree order of the shown, enabled buttons and focus-wanting controls; a hidden
    // container skips its whole subtree.
    if ((dynamic_cast<Button*>(c) || c->WantsFocus()) && EnabledChain(c)) order.push_back(c);
    if (Container* container = c->AsContainer())
      for (auto& child : container->Children()) collect(child.get());
  };
  if (root_) collect(root_.get());
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), focused_);
  // Focus wraps around: with order A, B, C and focus on C or on none of them, A is next.
  SetFocus(at == order.end() || at + 1 == order.end() ? order.front() : *(at + 1));
  Invalidate();
}

void Window::HandleKey(int key) {
  if (closed_) return;
  if (popup_ && key == kKeyEscape) {
    popup_->CloseDrop();
    return;
  }
  // Dialog keys apply only when at least one button name is set.
  const bool dialog = !acceptButton_.empty() || !cancelButton_.empty();
  // A focused control that has since been hidden or disabled loses focus before the key is
  // handled.
  if (focused_ && !(focused_->IsShown() && EnabledChain(focused_))) SetFocus(nullptr);
  const bool buttonFocused = dynamic_cast<Button*>(focused_) != nullptr;
  if (dialog) {
    if (key == kKeyTab) return MoveFocus();
    // Return tries the focused button first, then the accept button.
    if (key == kKeyReturn && buttonFocused && PressButton(focused_)) return;
    if (key == kKeyReturn && PressButton(FindControl(acceptButton_))) return;
    if (key == kKeyEscape && PressButton(FindControl(cancelButton_))) return;
  }
  // Keys that are not consumed go to a focused control that is not a button; buttons never receive
  // OnKey.
  if (focused_ && !buttonFocused) focused_->OnKey(key);
}

void Window::HandleTextInput(const std::string& utf8) {
  if (closed_) return;
  if (!focused_ || !focused_->IsShown() || !EnabledChain(focused_)) return;
  if (dynamic_cast<Button*>(focused_)) {
    // A space presses a focused button; any other text typed at a button is dropped.
    if (utf8 == " ") PressButton(focused_);
    return;
  }
  focused_->OnTextInput(utf8);
}

void Window::OpenPopup(Combo* combo) {
  // Only one drop list is open at a time; opening another closes the previous one.
  if (popup_ && popup_ != combo) popup_->CloseDrop();
  popup_ = combo;
  Invalidate();
}

void Window::ClosePopup(Combo* combo) {
  // Closing a combo that is not the open one leaves popup_ unchanged but still repaints.
  if (popup_ == combo) popup_ = nullptr;
  Invalidate();
}

}  // namespace ui
