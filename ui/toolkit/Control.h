// The base of every control of a layout tree: name, text, visibility, enabled state,
// geometry wishes (fixed size, padding, inset), background, border and text appearance.
// Containers place their children by calling Arrange(); painting recurses with a clip per
// control. Input arrives from the Window in window coordinates; a disabled or hidden
// control gets none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/Geometry.h"
#include "ui/toolkit/ImageSpec.h"

namespace ui {

class Container;
class Painter;
class Window;

class Control {
 public:
  explicit Control(std::string kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The element name the control was built from ("Button", "Label", ...).
  const std::string& Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  virtual std::string GetText() const { return text_; }
  virtual void SetText(const std::string& text);
  const std::string& Tooltip() const { return tooltip_; }
  void SetTooltip(const std::string& tooltip) { tooltip_ = tooltip; }

  bool IsVisible() const { return visible_; }
  // Visible itself and through every ancestor (a tab page that is not selected hides its
  // subtree).
  bool IsShown() const;
  virtual void SetVisible(bool visible);
  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  // Geometry wishes. 0 means "not fixed": the parent shares what is left among such children.
  int FixedWidth() const { return fixedWidth_; }
  int FixedHeight() const { return fixedHeight_; }
  void SetFixedWidth(int width);
  void SetFixedHeight(int height);
  const Edges& Padding() const { return padding_; }
  void SetPadding(const Edges& padding);
  const Edges& Inset() const { return inset_; }
  void SetInset(const Edges& inset);
  // Where the last layout put the control, in window coordinates.
  const Rect& GetRect() const { return rect_; }
  virtual void Arrange(const Rect& rect) { rect_ = rect; }

  // Appearance.
  void SetBkColor(Color c) { bkColor_ = c; Invalidate(); }
  Color BkColor() const { return bkColor_; }
  // An entry name, a name registered in the window's image cache, or the image mini-language.
  bool SetBkImage(const std::string& image);
  const std::string& BkImageText() const { return bkImageText_; }
  // A named image (image cache or archive) painted over the background image on every
  // paint, under the state image, text and children: a picture the code lays on top of the
  // layout's background without replacing it. Empty clears it. It does not repaint by
  // itself: follow it with Window::RepaintControl (this control only) or Invalidate.
  void SetOverlayImage(const std::string& imageName) { overlayImage_.file = imageName; }
  const std::string& OverlayImage() const { return overlayImage_.file; }
  void SetBorderColor(Color c) { borderColor_ = c; }
  void SetBorderSize(const Edges& e) { borderSize_ = e; }
  Color BorderColor() const { return borderColor_; }
  const Edges& BorderSize() const { return borderSize_; }
  void SetFont(int font) { font_ = font; Invalidate(); }
  int Font() const { return font_; }
  void SetTextColor(Color c) { textColor_ = c; Invalidate(); }
  Color TextColor() const { return textColor_; }
  void SetDisabledTextColor(Color c) { disabledTextColor_ = c; }
  Color DisabledTextColor() const { return disabledTextColor_; }
  void SetTextAlign(TextAlign a) { align_ = a; Invalidate(); }
  TextAlign GetTextAlign() const { return align_; }
  void SetShowHtml(bool on) { showHtml_ = on; Invalidate(); }
  bool ShowHtml() const { return showHtml_; }
  void SetTextPadding(const Edges& e) { textPadding_ = e; }
  const Edges& TextPadding() const { return textPadding_; }
  void SetMenu(bool on) { menu_ = on; }

  // Tree.
  Control* Parent() const { return parent_; }
  Window* GetWindow() const { return window_; }
  virtual Container* AsContainer() { return nullptr; }
  // The deepest shown control under the point (window coordinates), or null.
  virtual Control* FindAt(Point p);
  // Depth-first search by name in this subtree (this control included).
  virtual Control* FindByName(const std::string& name);

  // Input, from the Window. Coordinates are window coordinates.
  virtual bool WantsMouse() const { return false; }
  virtual bool WantsFocus() const { return false; }
  // Whether a press at the point belongs to the control (else it may drag the window).
  virtual bool TakesClickAt(Point) const { return WantsMouse(); }
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseMove(Point) {}
  virtual void OnMouseDown(Point) {}
  virtual void OnMouseUp(Point, bool inside) {}
  virtual bool OnWheel(int deltaY) { return false; }  // true when consumed
  virtual void OnFocus(bool focused) {}
  virtual void OnKey(int key) {}
  virtual void OnTextInput(const std::string& utf8) {}
  // What the cursor should look like over the control (a link shows a hand).
  virtual bool ShowsHandCursor(Point) const { return false; }

  // Painting: background colour, background image, state image, text, border.
  virtual void Paint(Painter& painter);

  // Asks the window to repaint / re-arrange; harmless on a detached tree.
  void Invalidate();
  void NeedLayout();

 protected:
  friend class Combo;
  friend class Container;
  friend class Window;
  virtual void PaintStatusImage(Painter&) {}
  virtual void PaintText(Painter&) {}
  void PaintBorder(Painter& painter);
  // Sends a notification to the window's handler (nothing on a detached tree).
  void Notify(const std::string& type, int64_t wparam = 0);
  virtual void AttachTo(Window* window, Control* parent);

  std::string kind_;
  std::string name_;
  std::string text_;
  std::string tooltip_;
  bool visible_ = true;
  bool enabled_ = true;
  bool showHtml_ = false;
  bool menu_ = false;
  int fixedWidth_ = 0;
  int fixedHeight_ = 0;
  Edges padding_;
  Edges inset_;
  Edges textPadding_;
  Rect rect_;
  Color bkColor_ = kNoColor;
  std::string bkImageText_;
  ImageSpec bkImage_;
  ImageSpec overlayImage_;
  Color borderColor_ = kNoColor;
  Edges borderSize_;
  int font_ = -1;
  Color textColor_ = 0xFF000000;
  Color disabledTextColor_ = 0xFFA7A6AA;
  TextAlign align_ = TextAlign::Left;
  Control* parent_ = nullptr;
  Window* window_ = nullptr;
};

}  // namespace ui
