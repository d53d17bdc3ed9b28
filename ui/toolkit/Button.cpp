/*
 * Tracks hover, press and keyboard focus to pick the caption colour and the state image. A press
 * released inside an enabled button calls Activate.
 */
#include "ui/toolkit/Button.h"

#include "ui/toolkit/Painter.h"

namespace ui {

bool Button::SetImage(ImageSpec* slot, const std::string& image) {
  ImageSpec spec;
  // An empty string clears the slot to an empty spec; unparsable text leaves the slot unchanged.
  if (!image.empty() && !ParseImageSpec(image, &spec)) return false;
  *slot = spec;
  return true;
}

void Button::OnMouseEnter() {
  hot_ = true;
  Invalidate();
}

void Button::OnMouseLeave() {
  hot_ = false;
  Invalidate();
}

void Button::OnMouseDown(Point) {
  pushed_ = true;
  Invalidate();
}

void Button::OnMouseUp(Point, bool inside) {
  bool wasPushed = pushed_;
  pushed_ = false;
  hot_ = inside;
  Invalidate();
  // Activates only when the press began on this button, so a release after dragging in from
  // elsewhere does nothing.
  if (wasPushed && inside && enabled_) Activate();
}

void Button::SetEnabled(bool enabled) {
  // Clears hover and press so that a re-enabled button does not show a stale state.
  if (!enabled) hot_ = pushed_ = false;
  Control::SetEnabled(enabled);
}

void Button::OnFocus(bool focused) {
  keyFocus_ = focused;
  Invalidate();
}

void Button::Activate() { Notify("click"); }

Color Button::CurrentTextColor() const {
  if (!enabled_) return disabledTextColor_;
  if (pushed_ && pushedTextColor_ != kNoColor) return pushedTextColor_;
  if ((hot_ || keyFocus_) && hotTextColor_ != kNoColor) return hotTextColor_;
  return textColor_;
}

void Button::PaintStatusImage(Painter& painter) {
  const ImageSpec* image = &normalImage_;
  if (!enabled_ && !disabledImage_.IsEmpty()) image = &disabledImage_;
  else if (enabled_ && pushed_ && !pushedImage_.IsEmpty()) image = &pushedImage_;
  else if (enabled_ && (hot_ || pushed_ || keyFocus_) && !hotImage_.IsEmpty()) image = &hotImage_;
  // If the state image is empty or fails to draw, the normal image is drawn instead.
  if (!image->IsEmpty() && painter.DrawImage(*image, rect_)) return;
  if (image != &normalImage_) painter.DrawImage(normalImage_, rect_);
}

}  // namespace ui
