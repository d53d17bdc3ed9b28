/*
 * Paints the rich edit's mark-up text clipped to its text area and shifted up by the scroll
 * offset, with an optional scroll bar beside it. OnWheel scrolls against contentHeight_, which is
 * measured during paint, so before the first paint the wheel does nothing.
 */
#include "ui/toolkit/RichEdit.h"

#include <algorithm>

#include "ui/toolkit/Container.h"
#include "ui/toolkit/FontTable.h"
#include "ui/toolkit/Painter.h"

namespace ui {

bool RichEdit::OnWheel(int deltaY) {
  int view = TextRect().Height();
  int maxScroll = std::max(0, contentHeight_ - view);
  // Returning false when everything fits leaves the wheel event unhandled by this control.
  if (maxScroll == 0) return false;
  scrollY_ = std::clamp(scrollY_ + deltaY, 0, maxScroll);
  Invalidate();
  return true;
}

void RichEdit::PaintText(Painter& painter) {
  Rect r = TextRect();
  if (vscroll_) r.right -= Container::kScrollBarWidth;
  TextStyle style = MakeStyle();
  style.markup = true;
  contentHeight_ = TextBlock::Measure(GetText(), style, painter.Fonts(), r.Width()).height;
  // Re-clamped on each paint, because the text or width may have changed and left the offset past
  // the end.
  scrollY_ = std::clamp(scrollY_, 0, std::max(0, contentHeight_ - r.Height()));
  {
    Painter::Guard guard(painter);
    painter.ClipTo(r);
    Rect shifted{r.left, r.top - scrollY_, r.right, r.top - scrollY_ + std::max(contentHeight_, r.Height())};
    block_.Draw(painter.Cairo(), shifted, GetText(), style, painter.Fonts(), painter.WindowProps(), hotLink_);
  }
  if (vscroll_ && contentHeight_ > r.Height()) {
    Rect track{r.right, r.top, r.right + Container::kScrollBarWidth, r.bottom};
    painter.FillRect(track, 0xFFEDEDED);
    int thumb = std::max(24, r.Height() * r.Height() / contentHeight_);
    // Example: a 200-px view over 800 px of content gives a thumb of max(24, 50) = 50. At scrollY
    // 300 of 600, its top is 150 * 300 / 600 = 75 px below the track's top.
    int top = track.top + (r.Height() - thumb) * scrollY_ / std::max(1, contentHeight_ - r.Height());
    painter.FillRoundRect({track.left + 1, top + 1, track.right - 1, top + thumb - 1}, 3, 0xFFB8B8B8);
  }
}

}  // namespace ui
