/*
 * Runs the toolkit on a real display through GTK 3, turning each Window into an undecorated
 * top-level window and relaying its input. GtkSurface connects GTK signals to the Window: drawing
 * pulls a picture from Window::Render, and presses, motion, wheel, keys, close requests and moves
 * are forwarded as calls on the Window. GtkHost supplies the clock, the blocking wait of the event
 * loop, folder and message dialogs, screen capture and synthetic clicks. A single GtkHost
 * registers itself in g_gtkHost and as the platform message hook, so platform messages from any
 * thread reach its ShowSystemMessage.
 */
#include "ui/host/GtkHost.h"

#include <gtk/gtk.h>

#include <future>

#include "log/Log.h"
#include "platform/Platform.h"
#include "ui/toolkit/Keys.h"
#include "ui/toolkit/Window.h"

// Last: X11's headers define names (None) that the logging header uses.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace ui {

namespace {

// The live host for SystemMessageHook; set by the constructor and cleared by the destructor of
// that same host.
GtkHost* g_gtkHost = nullptr;

// Maps editing and navigation keys, including their keypad forms, to toolkit key codes; kKeyNone
// sends the key on to the text path in OnKey.
int KeyFor(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return kKeyLeft;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return kKeyRight;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return kKeyHome;
    case GDK_KEY_End: case GDK_KEY_KP_End: return kKeyEnd;
    case GDK_KEY_BackSpace: return kKeyBackspace;
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return kKeyDelete;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: return kKeyReturn;
    case GDK_KEY_Tab: return kKeyTab;
    case GDK_KEY_Escape: return kKeyEscape;
    case GDK_KEY_Up: return kKeyUp;
    case GDK_KEY_Down: return kKeyDown;
    default: return kKeyNone;
  }
}

class GtkSurface : public Surface {
 public:
  // The GTK window is created at once and lives exactly as long as this surface; every signal
  // handler gets this object as its user data.
  explicit GtkSurface(Window& window) : window_(window) {
    widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* w = GTK_WINDOW(widget_);
    gtk_window_set_decorated(w, FALSE);
    gtk_window_set_resizable(w, FALSE);
    gtk_widget_set_app_paintable(widget_, TRUE);
    GdkScreen* screen = gtk_widget_get_screen(widget_);
    // Round corners and transparent backgrounds need a visual with alpha.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen); rgba && gdk_screen_is_composited(screen)) {
      gtk_widget_set_visual(widget_, rgba);
      alpha_ = true;
    }
    gtk_widget_add_events(widget_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                       GDK_KEY_PRESS_MASK);
    gtk_widget_set_can_focus(widget_, TRUE);
    // A window with an owner (a message box) is its dialog: kept above it and out of the
    // task bar by the desktop.
    if (Window* owner = window.Owner(); owner && owner->GetSurface()) {
      gtk_window_set_transient_for(w, GTK_WINDOW(static_cast<GtkSurface*>(owner->GetSurface())->Widget()));
      gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
      gtk_window_set_skip_taskbar_hint(w, TRUE);
    }
    g_signal_connect(widget_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(widget_, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(widget_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
    g_signal_connect(widget_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(widget_, "leave-notify-event", G_CALLBACK(OnLeave), this);
    g_signal_connect(widget_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(widget_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(widget_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(widget_, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(widget_, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect(widget_, "notify::scale-factor", G_CALLBACK(OnScaleChanged), this);
  }
  ~GtkSurface() override { gtk_widget_destroy(widget_); }

  GtkWidget* Widget() const { return widget_; }

  // A size request as well as a resize, since the window is not user-resizable; movePending_ lets
  // OnConfigure skip reports that still show the old place.
  void SetBounds(const Rect& r) override {
    gtk_widget_set_size_request(widget_, r.Width(), r.Height());
    gtk_window_resize(GTK_WINDOW(widget_), r.Width(), r.Height());
    gtk_window_move(GTK_WINDOW(widget_), r.left, r.top);
    requested_ = {r.left, r.top};
    movePending_ = true;
  }
  // Showing also raises the window and gives it the keyboard, as a newly shown window on a
  // desktop should (a message box answers Return at once).
  void Show(bool visible) override {
    // The current event's time lets the desktop's focus-stealing check accept the raise.
    if (visible) gtk_window_present_with_time(GTK_WINDOW(widget_), gtk_get_current_event_time());
    else gtk_widget_hide(widget_);
  }
  void Minimise() override { gtk_window_iconify(GTK_WINDOW(widget_)); }
  void Restore() override {
    gtk_window_deiconify(GTK_WINDOW(widget_));
    gtk_window_present(GTK_WINDOW(widget_));
  }
  void SetTitle(const std::string& title) override { gtk_window_set_title(GTK_WINDOW(widget_), title.c_str()); }
  void Invalidate() override { gtk_widget_queue_draw(widget_); }
  void Present() override { gtk_widget_queue_draw(widget_); }
  // Button 1 and the time of the last press are passed so the desktop links the drag to the press
  // that started it; BeginMoveDrag must follow a press, as the timestamp comes from OnButtonPress.
  void BeginMoveDrag(Point screen) override {
    movePending_ = false;  // from now on the desktop decides where the window is
    gtk_window_begin_move_drag(GTK_WINDOW(widget_), 1, screen.x, screen.y, lastButtonTime_);
  }
  void SetInputEnabled(bool enabled) override { gtk_widget_set_sensitive(widget_, enabled); }
  void BringToFront() override { gtk_window_present(GTK_WINDOW(widget_)); }
  int ScaleFactor() const override { return gtk_widget_get_scale_factor(widget_); }
  void SetIcon(const std::shared_ptr<Bitmap>& icon) override {
    if (!icon) return;
    // The pixbuf holds its own copy of the pixels, and the window keeps its own reference, so it
    // is released here.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(icon->Surface(), 0, 0, icon->Width(), icon->Height());
    if (!pixbuf) return;
    gtk_window_set_icon(GTK_WINDOW(widget_), pixbuf);
    g_object_unref(pixbuf);
  }

 private:
  // With an alpha visual SOURCE replaces pixels, alpha included, so transparent parts of the
  // picture stay see-through rather than blending over what was there; a null picture paints
  // nothing but still claims the event.
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* s = static_cast<GtkSurface*>(self);
    std::shared_ptr<Bitmap> picture = s->window_.Render();
    if (!picture) return TRUE;
    cairo_set_operator(cr, s->alpha_ ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, picture->Surface(), 0, 0);
    cairo_paint(cr);
    return TRUE;
  }
  // Truncates toward zero; e.g. 12.7 becomes 12.
  static Point At(double x, double y) { return {static_cast<int>(x), static_cast<int>(y)}; }
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* e, gpointer self) {
    auto* s = static_cast<GtkSurface*>(self);
    // Only single presses of the left button reach the Window; the extra double- and triple-click
    // events GTK adds are dropped, while their own presses still arrive as GDK_BUTTON_PRESS.
    if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return TRUE;
    s->lastButtonTime_ = e->time;
    // Taking focus on a press keeps key events coming to this window.
    gtk_widget_grab_focus(widget);
    s->window_.HandleMouseDown(At(e->x, e->y));
    return TRUE;
  }
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* e, gpointer self) {
    if (e->button == 1) static_cast<GtkSurface*>(self)->window_.HandleMouseUp(At(e->x, e->y));
    return TRUE;
  }
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* e, gpointer self) {
    auto* s = static_cast<GtkSurface*>(self);
    Point p = At(e->x, e->y);
    s->window_.HandleMouseMove(p);
    bool hand = s->window_.WantsHandCursor(p);
    // The cursor is changed only when the hand state flips, so plain motion makes no cursor calls.
    if (hand != s->hand_) {
      s->hand_ = hand;
      GdkWindow* gdkWindow = gtk_widget_get_window(widget);
      // A null cursor returns the window to its parent's cursor; the GdkWindow holds its own
      // reference, hence the unref.
      GdkCursor* cursor = hand ? gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), "pointer") : nullptr;
      gdk_window_set_cursor(gdkWindow, cursor);
      if (cursor) g_object_unref(cursor);
    }
    return TRUE;
  }
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing*, gpointer self) {
    static_cast<GtkSurface*>(self)->window_.HandleMouseLeave();
    return TRUE;
  }
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    auto* s = static_cast<GtkSurface*>(self);
    int delta = 0;
    // One notch is 40 units, up negative; a smooth delta_y of 0.5 gives 20, while one below 0.025
    // truncates to 0 and is dropped, as are sideways scrolls.
    if (e->direction == GDK_SCROLL_UP) delta = -40;
    else if (e->direction == GDK_SCROLL_DOWN) delta = 40;
    else if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(e->delta_y * 40);
    if (delta) s->window_.HandleWheel(At(e->x, e->y), delta);
    return TRUE;
  }
  static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer self) {
    auto* s = static_cast<GtkSurface*>(self);
    // Named keys take priority; any other key may produce text.
    int key = KeyFor(e->keyval);
    if (key != kKeyNone) {
      s->window_.HandleKey(key);
      return TRUE;
    }
    gunichar ch = gdk_keyval_to_unicode(e->keyval);
    // A zero result (no character) and control characters are below 0x20; Ctrl or Alt combinations
    // are not typed as text.
    if (ch >= 0x20 && !(e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
      // g_unichar_to_utf8 writes at most 6 bytes and no terminator, so the zeroed buffer supplies
      // it.
      char utf8[8] = {};
      g_unichar_to_utf8(ch, utf8);
      s->window_.HandleTextInput(utf8);
    }
    // Every key is claimed, so GTK's own key bindings never act on this window.
    return TRUE;
  }
  // The system asks to close (window manager, Alt+F4): the window decides.
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // TRUE keeps GTK from destroying the window; closing is left to the Window.
    static_cast<GtkSurface*>(self)->window_.OnSystemClose();
    return TRUE;
  }
  // The desktop moved the window (a caption drag): keep the window's idea of its place true,
  // so boxes centre over it and the next resize keeps its corner.
  // A report that still shows the place before a move we asked for is stale and ignored.
  static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer self) {
    auto* s = static_cast<GtkSurface*>(self);
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    if (s->movePending_) {
      // Once a requested move is pending, only a report at exactly the requested place ends it;
      // FALSE lets GTK's own handling continue.
      if (x != s->requested_.x || y != s->requested_.y) return FALSE;
      s->movePending_ = false;
    }
    s->window_.NoteMovedTo({x, y});
    return FALSE;
  }
  // No background of its own: the server never clears the window before the toolkit's
  // picture arrives, which is what shows as flicker on an expose or a resize.
  static void OnRealize(GtkWidget* widget, gpointer) {
    // The call is deprecated in GTK 3 but still clears the background.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_pattern(gtk_widget_get_window(widget), nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  static void OnScaleChanged(GObject*, GParamSpec*, gpointer self) {
    // A new scale needs a repaint at the new device resolution.
    static_cast<GtkSurface*>(self)->window_.Invalidate();
  }

  Window& window_;
  GtkWidget* widget_;
  bool alpha_ = false;
  bool hand_ = false;
  // GDK_CURRENT_TIME until the first left press.
  guint32 lastButtonTime_ = GDK_CURRENT_TIME;
  Point requested_;
  bool movePending_ = false;
};

// Null for no window or no surface yet, which leaves a dialog without a parent.
GtkWindow* NativeOf(Window* window) {
  if (!window || !window->GetSurface()) return nullptr;
  return GTK_WINDOW(static_cast<GtkSurface*>(window->GetSurface())->Widget());
}

// A plain function, as the platform hook takes one; does nothing when no GtkHost is alive.
void SystemMessageHook(const std::string& title, const std::string& text) {
  if (g_gtkHost) g_gtkHost->ShowSystemMessage(title, text);
}

}  // namespace

std::unique_ptr<GtkHost> GtkHost::Create() {
  // gtk_init_check fails instead of exiting when no display can be opened; the caller then gets
  // null.
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  return std::unique_ptr<GtkHost>(new GtkHost());
}

// Records the thread that creates the host as the UI thread for ShowSystemMessage.
GtkHost::GtkHost() : uiThread_(std::this_thread::get_id()) {
  g_gtkHost = this;
  platform::SetMessageBoxHook(&SystemMessageHook);
}

GtkHost::~GtkHost() {
  // Unregisters only if this host is still the registered one.
  if (g_gtkHost == this) {
    platform::SetMessageBoxHook(nullptr);
    g_gtkHost = nullptr;
  }
}

std::unique_ptr<Surface> GtkHost::CreateSurface(Window& window) { return std::make_unique<GtkSurface>(window); }

Size GtkHost::ScreenSize() {
  GdkDisplay* display = gdk_display_get_default();
  // Primary monitor first, then the first monitor; 1280×1024 when none can be found.
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {1280, 1024};
  GdkRectangle area;
  // The work area leaves out panels and docks.
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width, area.height};
}

// GLib's monotonic clock is in microseconds.
int64_t GtkHost::NowMs() { return g_get_monotonic_time() / 1000; }

void GtkHost::Wake() { g_main_context_wakeup(nullptr); }

bool GtkHost::WaitForWork(std::optional<int64_t> deadlineMs) {
  guint timeout = 0;
  if (deadlineMs) {
    int64_t wait = std::max<int64_t>(0, *deadlineMs - NowMs());
    // A one-shot timer wakes the blocking iteration at the deadline; the wait is kept between 0
    // and 2^30 ms to fit guint, e.g. a deadline 500 ms away gives 500, one already past gives 0.
    timeout = g_timeout_add(static_cast<guint>(std::min<int64_t>(wait, 1 << 30)), [](gpointer flag) -> gboolean {
      *static_cast<guint*>(flag) = 0;
      return G_SOURCE_REMOVE;
    }, &timeout);
  }
  // Already posted work must not wait behind a blocking iteration.
  if (!HasPosted()) g_main_context_iteration(nullptr, TRUE);
  if (timeout) g_source_remove(timeout);
  // Returns true on every path, so the loop never gives up here.
  return true;
}

bool GtkHost::ChooseFolder(Window* owner, const std::string& title, const std::string& start, std::string* folder) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), NativeOf(owner), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                  "_Cancel", GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT,
                                                  nullptr);
  // Local only, so the chosen name is a file-system path.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  if (!start.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start.c_str());
  bool picked = false;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // folder is written only when a name was chosen; cancel or no name leave it as it was and
    // return false.
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      *folder = name;
      g_free(name);
      picked = true;
    }
  }
  gtk_widget_destroy(dialog);
  return picked;
}

void GtkHost::ShowMessageDialog(Window* owner, const std::string& title, const std::string& text) {
  // "%s" keeps any % in the text from being read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(NativeOf(owner), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                             "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void GtkHost::ShowSystemMessage(const std::string& title, const std::string& text) {
  // On the UI thread the dialog runs its own nested loop; waiting on a posted task there would
  // deadlock.
  if (std::this_thread::get_id() == uiThread_) {
    ShowMessageDialog(nullptr, title, text);
    return;
  }
  // The promise is shared by the task and this thread; the caller blocks until the user dismisses
  // the dialog on the UI thread.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> dismissed = done->get_future();
  Post([this, title, text, done] {
    ShowMessageDialog(nullptr, title, text);
    done->set_value();
  });
  dismissed.wait();
}

bool GtkHost::IsMapped(const Window& window) const {
  auto* surface = static_cast<GtkSurface*>(window.GetSurface());
  return surface && gtk_widget_get_mapped(surface->Widget());
}

bool GtkHost::IsIconified(const Window& window) const {
  auto* surface = static_cast<GtkSurface*>(window.GetSurface());
  GdkWindow* gdkWindow = surface ? gtk_widget_get_window(surface->Widget()) : nullptr;
  // False when the window is not realised.
  return gdkWindow && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_ICONIFIED);
}

unsigned long GtkHost::NativeId(const Window& window) const {
  auto* surface = static_cast<GtkSurface*>(window.GetSurface());
  GdkWindow* gdkWindow = surface ? gtk_widget_get_window(surface->Widget()) : nullptr;
#ifdef GDK_WINDOWING_X11
  if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) return GDK_WINDOW_XID(gdkWindow);
#endif
  return 0;
}

std::shared_ptr<Bitmap> GtkHost::CaptureScreen(const Window& window) {
  auto* surface = static_cast<GtkSurface*>(window.GetSurface());
  GdkWindow* gdkWindow = surface ? gtk_widget_get_window(surface->Widget()) : nullptr;
  if (!gdkWindow) return nullptr;
  int x = 0, y = 0;
  // The origin and size are in units on the screen; the window's scale factor is passed on for the
  // device-pixel picture.
  gdk_window_get_origin(gdkWindow, &x, &y);
  return CaptureScreenArea(Rect::FromSize(x, y, gdk_window_get_width(gdkWindow), gdk_window_get_height(gdkWindow)),
                           gdk_window_get_scale_factor(gdkWindow));
}

std::shared_ptr<Bitmap> GtkHost::CaptureScreenArea(const Rect& area, int scale) {
  GdkWindow* root = gdk_get_default_root_window();
  if (!root) return nullptr;
  // Sync first, so drawing still queued for the server is on screen before it is read.
  gdk_display_sync(gdk_window_get_display(root));
  // From the root window, so that whatever covers the area is what is read.
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, area.left, area.top, area.Width(), area.Height());
  if (!pixbuf) return nullptr;
  std::shared_ptr<Bitmap> out = Bitmap::Create(area.Width(), area.Height(), scale);
  if (out) {
    cairo_t* cr = cairo_create(out->Surface());
    // Drawing at 1/scale places scale pixbuf pixels in each unit; at scale 2 a 200-pixel-wide
    // pixbuf covers 100 units.
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
    // SOURCE copies the pixels as read instead of blending them over the new bitmap.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  g_object_unref(pixbuf);
  return out;
}

bool GtkHost::QueueClick(Window& window, Point p) {
  auto* surface = static_cast<GtkSurface*>(window.GetSurface());
  // False when the window has no surface or is not realised yet.
  if (!surface) return false;
  GdkWindow* gdkWindow = gtk_widget_get_window(surface->Widget());
  if (!gdkWindow) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdkWindow));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // Press, then release, so the Window sees a complete click.
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // The event holds its own reference, which gdk_event_free releases.
    event->button.window = GDK_WINDOW(g_object_ref(gdkWindow));
    // Marks the events as sent, not produced by the hardware.
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = p.x;
    event->button.y = p.y;
    event->button.button = 1;
    if (pointer) gdk_event_set_device(event, pointer);
    // gdk_event_put queues a copy, so the original can be freed at once.
    gdk_event_put(event);
    gdk_event_free(event);
  }
  return true;
}

}  // namespace ui
