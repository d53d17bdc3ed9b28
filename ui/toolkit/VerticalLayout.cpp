#include "ui/toolkit/VerticalLayout.h"

#include <algorithm>

namespace ui {

void VerticalLayout::Arrange(const Rect& rect) {
  rect_ = rect;
  Rect client = rect.Deflated(inset_);
  contentHeight_ = Place(client, true);
  if (vscroll_ && contentHeight_ > client.Height()) {
    client.right = std::max(client.left, client.right - kScrollBarWidth);
  }
  scrollY_ = std::clamp(scrollY_, 0, std::max(0, contentHeight_ - client.Height()));
  Place(client, false);
}

// Returns the height the children take.
int VerticalLayout::Place(const Rect& client, bool dryRun) {
  int fixedTotal = 0;
  int adjustable = 0;
  int visibleCount = 0;
  for (auto& child : children_) {
    if (!child->IsVisible()) continue;
    ++visibleCount;
    const Edges& pad = child->Padding();
    fixedTotal += pad.top + pad.bottom;
    if (child->FixedHeight() > 0) fixedTotal += child->FixedHeight();
    else ++adjustable;
  }
  if (visibleCount > 1) fixedTotal += childPadding_ * (visibleCount - 1);
  int remaining = std::max(0, client.Height() - fixedTotal);
  int share = adjustable > 0 ? remaining / adjustable : 0;
  int used = adjustable > 0 ? fixedTotal + remaining : fixedTotal;
  if (dryRun) return used;

  int y = client.top - scrollY_;
  int seenAdjustable = 0;
  bool first = true;
  for (auto& child : children_) {
    if (!child->IsVisible()) continue;
    if (!first) y += childPadding_;
    first = false;
    const Edges& pad = child->Padding();
    int height = child->FixedHeight();
    if (height <= 0) {
      ++seenAdjustable;
      height = seenAdjustable == adjustable ? remaining - share * (adjustable - 1) : share;
    }
    int available = std::max(0, client.Width() - pad.left - pad.right);
    int width = child->FixedWidth() > 0 ? std::min(child->FixedWidth(), available) : available;
    y += pad.top;
    int x = client.left + pad.left;
    child->Arrange({x, y, x + width, y + height});
    y += height + pad.bottom;
  }
  return used;
}

}  // namespace ui
