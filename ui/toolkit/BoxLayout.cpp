/*
 * Lays out children along one axis in two passes. Measure totals what the visible children claim
 * along the axis. Place splits the rest of the client length among children without a fixed
 * length, then arranges each child. The vertical axis reuses the horizontal code by swapping x and
 * y on the way in and swapping each result back.
 */
#include "ui/toolkit/BoxLayout.h"

#include <algorithm>

namespace ui {

namespace {

// The algorithm is written for the horizontal axis; the vertical one runs it on transposed
// geometry (x and y swapped) and swaps each child's rectangle back.
Rect Transposed(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
// Swaps left with top and right with bottom, so padding along the axis always lands in left and
// right.
Edges Transposed(const Edges& e) { return {e.top, e.left, e.bottom, e.right}; }

}  // namespace

BoxLayout::Demand BoxLayout::Measure() const {
  const bool horizontal = axis_ == Axis::Horizontal;
  Demand demand;
  int visibleCount = 0;
  for (const auto& child : children_) {
    if (!child->IsVisible()) continue;
    ++visibleCount;
    const Edges pad = horizontal ? child->Padding() : Transposed(child->Padding());
    demand.fixed += pad.left + pad.right;
    const int length = horizontal ? child->FixedWidth() : child->FixedHeight();
    // A fixed length of 0 marks the child as adjustable.
    if (length > 0) demand.fixed += length;
    else ++demand.adjustable;
  }
  if (visibleCount > 1) demand.fixed += childPadding_ * (visibleCount - 1);
  return demand;
}

void BoxLayout::Place(const Rect& clientRect, int start, const Demand& demand) {
  const bool horizontal = axis_ == Axis::Horizontal;
  const Rect client = horizontal ? clientRect : Transposed(clientRect);
  const int remaining = std::max(0, client.Width() - demand.fixed);
  // When the fixed part exceeds the client, remaining is 0 and adjustable children get zero
  // length.
  const int share = demand.adjustable > 0 ? remaining / demand.adjustable : 0;
  int x = start;
  int seenAdjustable = 0;
  bool first = true;
  for (auto& child : children_) {
    if (!child->IsVisible()) continue;
    if (!first) x += childPadding_;
    first = false;
    const Edges pad = horizontal ? child->Padding() : Transposed(child->Padding());
    int width = horizontal ? child->FixedWidth() : child->FixedHeight();
    if (width <= 0) {
      ++seenAdjustable;
      // The last adjustable child takes the rounding rest: a remaining 100 shared by 3 children
      // gives 33, 33 and 34.
      width = seenAdjustable == demand.adjustable ? remaining - share * (demand.adjustable - 1) : share;
    }
    const int fixedHeight = horizontal ? child->FixedHeight() : child->FixedWidth();
    const int available = std::max(0, client.Height() - pad.top - pad.bottom);
    // A fixed cross size is capped at the client height less the child's padding.
    const int height = fixedHeight > 0 ? std::min(fixedHeight, available) : available;
    x += pad.left;
    const int y = client.top + pad.top;
    const Rect placed{x, y, x + width, y + height};
    child->Arrange(horizontal ? placed : Transposed(placed));
    x += width + pad.right;
  }
}

}  // namespace ui
