#include "ui/toolkit/HorizontalLayout.h"

#include <algorithm>

namespace ui {

void HorizontalLayout::Arrange(const Rect& rect) {
  rect_ = rect;
  Rect client = rect.Deflated(inset_);
  int fixedTotal = 0;
  int adjustable = 0;
  int visibleCount = 0;
  for (auto& child : children_) {
    if (!child->IsVisible()) continue;
    ++visibleCount;
    const Edges& pad = child->Padding();
    fixedTotal += pad.left + pad.right;
    if (child->FixedWidth() > 0) fixedTotal += child->FixedWidth();
    else ++adjustable;
  }
  if (visibleCount > 1) fixedTotal += childPadding_ * (visibleCount - 1);
  int remaining = std::max(0, client.Width() - fixedTotal);
  int share = adjustable > 0 ? remaining / adjustable : 0;
  contentHeight_ = client.Height();

  int x = client.left;
  if (adjustable == 0 && childAlign_ == TextAlign::Center) x += remaining / 2;
  if (adjustable == 0 && childAlign_ == TextAlign::Right) x += remaining;
  int seenAdjustable = 0;
  bool first = true;
  for (auto& child : children_) {
    if (!child->IsVisible()) continue;
    if (!first) x += childPadding_;
    first = false;
    const Edges& pad = child->Padding();
    int width = child->FixedWidth();
    if (width <= 0) {
      ++seenAdjustable;
      width = seenAdjustable == adjustable ? remaining - share * (adjustable - 1) : share;
    }
    int available = std::max(0, client.Height() - pad.top - pad.bottom);
    int height = child->FixedHeight() > 0 ? std::min(child->FixedHeight(), available) : available;
    x += pad.left;
    int y = client.top + pad.top;
    child->Arrange({x, y, x + width, y + height});
    x += width + pad.right;
  }
}

}  // namespace ui
