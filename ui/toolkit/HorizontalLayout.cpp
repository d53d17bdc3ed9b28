/*
 * Arranges the row inside its inset. Leftover width is the client width minus the fixed demand,
 * clamped at 0. With no adjustable child, the start moves right by half of it for center or all of
 * it for right.
 */
#include "ui/toolkit/HorizontalLayout.h"

#include <algorithm>

namespace ui {

void HorizontalLayout::Arrange(const Rect& rect) {
  rect_ = rect;
  const Rect client = rect.Deflated(inset_);
  const Demand demand = Measure();
  const int remaining = std::max(0, client.Width() - demand.fixed);
  contentHeight_ = client.Height();

  int x = client.left;
  if (demand.adjustable == 0 && childAlign_ == TextAlign::Center) x += remaining / 2;
  if (demand.adjustable == 0 && childAlign_ == TextAlign::Right) x += remaining;
  Place(client, x, demand);
}

}  // namespace ui
