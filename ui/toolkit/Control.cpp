/*
 * Base of every control: it holds text, visibility, sizes, padding, images and colours, and
 * reports changes to its window as repaint or layout requests. Paint draws the layers in a fixed
 * order, with hooks for subclasses. Until AttachTo sets a window, Invalidate, NeedLayout and
 * Notify do nothing.
 */
#include "ui/toolkit/Control.h"

#include "log/Log.h"
#include "ui/toolkit/Painter.h"
#include "ui/toolkit/Window.h"

namespace ui {

Control::Control(std::string kind) : kind_(std::move(kind)) {}
Control::~Control() = default;

void Control::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
}

bool Control::IsShown() const {
  // A control is shown only when it and every ancestor are visible.
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Visibility changes the space a control takes, so a layout is needed, not only a repaint.
  NeedLayout();
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Invalidate();
}

void Control::SetFixedWidth(int width) {
  // Negative sizes become 0, which BoxLayout treats as having no fixed length.
  fixedWidth_ = width < 0 ? 0 : width;
  NeedLayout();
}

void Control::SetFixedHeight(int height) {
  fixedHeight_ = height < 0 ? 0 : height;
  NeedLayout();
}

void Control::SetPadding(const Edges& padding) {
  padding_ = padding;
  NeedLayout();
}

void Control::SetInset(const Edges& inset) {
  inset_ = inset;
  NeedLayout();
}

bool Control::SetBkImage(const std::string& image) {
  ImageSpec spec;
  if (!image.empty() && !ParseImageSpec(image, &spec)) return false;
  // An empty string clears the image; when parsing fails, the old image and its text stay.
  bkImageText_ = image;
  bkImage_ = spec;
  Invalidate();
  return true;
}

Control* Control::FindAt(Point p) {
  if (!visible_ || !rect_.Contains(p)) return nullptr;
  return this;
}

Control* Control::FindByName(const std::string& name) { return name_ == name ? this : nullptr; }

void Control::Paint(Painter& painter) {
  if (rect_.IsEmpty()) return;
  Painter::Guard guard(painter);
  painter.ClipTo(rect_);
  if (bkColor_ != kNoColor) painter.FillRect(rect_, bkColor_);
  if (!bkImage_.IsEmpty()) painter.DrawImage(bkImage_, rect_);
  if (!overlayImage_.IsEmpty()) painter.DrawImage(overlayImage_, rect_);
  PaintStatusImage(painter);
  PaintText(painter);
  // The border is painted last so it lies over the background, the images and the text.
  PaintBorder(painter);
}

void Control::PaintBorder(Painter& painter) {
  if (borderColor_ == kNoColor || borderSize_.IsZero()) return;
  painter.DrawBorder(rect_, borderSize_, borderColor_);
}

void Control::Invalidate() {
  if (window_) window_->Invalidate();
}

void Control::NeedLayout() {
  if (window_) window_->NeedLayout();
}

void Control::Notify(const std::string& type, int64_t wparam) {
  if (window_) window_->SendNotify(type, this, wparam);
}

void Control::AttachTo(Window* window, Control* parent) {
  window_ = window;
  parent_ = parent;
}

}  // namespace ui
