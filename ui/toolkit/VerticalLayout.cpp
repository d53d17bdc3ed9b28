#include "ui/toolkit/VerticalLayout.h"

#include <algorithm>

namespace ui {

void VerticalLayout::Arrange(const Rect& rect) {
  rect_ = rect;
  Rect client = rect.Deflated(inset_);
  const Demand demand = Measure();
  // The height the children take: all of the client's when any of them shares it.
  contentHeight_ = demand.adjustable > 0 ? demand.fixed + std::max(0, client.Height() - demand.fixed) : demand.fixed;
  if (vscroll_ && contentHeight_ > client.Height()) {
    client.right = std::max(client.left, client.right - kScrollBarWidth);
  }
  scrollY_ = std::clamp(scrollY_, 0, std::max(0, contentHeight_ - client.Height()));
  Place(client, client.top - scrollY_, demand);
}

}  // namespace ui
