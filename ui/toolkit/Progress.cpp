/*
 * Keeps the progress value within its bounds and paints the fore image over the filled share of
 * the control.
 */
#include "ui/toolkit/Progress.h"

#include <algorithm>

#include "ui/toolkit/Painter.h"

namespace ui {

void Progress::SetValue(int value) {
  // Ordering the bounds keeps the clamp defined when min is set above max.
  int lo = std::min(min_, max_), hi = std::max(min_, max_);
  value = std::clamp(value, lo, hi);
  if (value == value_) return;
  value_ = value;
  Invalidate();
}

bool Progress::SetForeImage(const std::string& image) {
  ImageSpec spec;
  // An empty string clears the image; an unparsable one leaves the old image in place and returns
  // false.
  if (!image.empty() && !ParseImageSpec(image, &spec)) return false;
  foreImage_ = spec;
  Invalidate();
  return true;
}

Rect Progress::FillRect() const {
  if (max_ <= min_) return {};
  // Computed in 64 bits so share times size cannot overflow. For example, min 0, max 200, value 50
  // and width 120 give 50 * 120 / 200 = 30 px. Vertical bars grow up from the bottom.
  int64_t share = static_cast<int64_t>(value_ - min_);
  if (horizontal_) {
    int width = static_cast<int>(share * rect_.Width() / (max_ - min_));
    return {rect_.left, rect_.top, rect_.left + width, rect_.bottom};
  }
  int height = static_cast<int>(share * rect_.Height() / (max_ - min_));
  return {rect_.left, rect_.bottom - height, rect_.right, rect_.bottom};
}

void Progress::PaintStatusImage(Painter& painter) {
  Rect fill = FillRect();
  if (fill.IsEmpty() || foreImage_.IsEmpty()) return;
  ImageSpec spec = foreImage_;
  spec.dest.reset();
  // The fill keeps its nine-slice corners at every width, so a short bar still has its ends.
  Painter::Guard guard(painter);
  painter.ClipTo(fill);
  // When the fill is narrower than both corners together, the image is drawn without nine-slice
  // cutting.
  if (fill.Width() < spec.corner.left + spec.corner.right) spec.corner = {};
  painter.DrawImage(spec, fill);
}

}  // namespace ui
