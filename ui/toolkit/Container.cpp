/*
 * Owns children and recurses into them for attaching, hit testing, name lookup and painting.
 * Vertical scrolling keeps scrollY_ within the excess of contentHeight_ over the client area.
 * Changing it requests a layout, and the scroll bar shows only while that excess exists.
 */
#include "ui/toolkit/Container.h"

#include <algorithm>

#include "ui/toolkit/Painter.h"

namespace ui {

void Container::Add(std::unique_ptr<Control> child) {
  // The child takes the container's current window; AttachTo later passes a new window down the
  // whole tree.
  child->AttachTo(window_, this);
  children_.push_back(std::move(child));
  NeedLayout();
}

Control* Container::ChildAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

void Container::AttachTo(Window* window, Control* parent) {
  Control::AttachTo(window, parent);
  for (auto& child : children_) child->AttachTo(window, this);
}

void Container::SetScrollY(int y) {
  Rect client = rect_.Deflated(inset_);
  int maxScroll = std::max(0, contentHeight_ - client.Height());
  y = std::clamp(y, 0, maxScroll);
  if (y == scrollY_) return;
  scrollY_ = y;
  // A layout is requested only on a real change, because the children are placed with this offset.
  NeedLayout();
}

int Container::ScrollBarSpace() const {
  if (!vscroll_) return 0;
  Rect client = rect_.Deflated(inset_);
  return contentHeight_ > client.Height() ? kScrollBarWidth : 0;
}

Control* Container::FindAt(Point p) {
  if (!visible_ || !rect_.Contains(p)) return nullptr;
  Rect client = rect_.Deflated(inset_);
  // The scroll bar strip belongs to the container itself.
  if (ScrollBarSpace() > 0 && p.x >= client.right - ScrollBarSpace()) return this;
  // Children are searched last to first, so the child painted on top wins.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (Control* hit = (*it)->FindAt(p)) return hit;
  }
  return this;
}

Control* Container::FindByName(const std::string& name) {
  if (name_ == name) return this;
  for (auto& child : children_) {
    if (Control* found = child->FindByName(name)) return found;
  }
  return nullptr;
}

bool Container::OnWheel(int deltaY) {
  // Returns false when there is nothing to scroll.
  if (!vscroll_ || ScrollBarSpace() == 0) return false;
  SetScrollY(scrollY_ + deltaY);
  return true;
}

void Container::Paint(Painter& painter) {
  if (rect_.IsEmpty()) return;
  Painter::Guard guard(painter);
  Control::Paint(painter);
  // Children are clipped to the inside of the border.
  painter.ClipTo(rect_.Deflated(borderSize_));
  for (auto& child : children_) {
    if (!child->IsVisible()) continue;
    if (child->GetRect().Intersect(rect_).IsEmpty()) continue;
    child->Paint(painter);
  }
  PaintScrollBar(painter);
}

void Container::PaintScrollBar(Painter& painter) {
  int space = ScrollBarSpace();
  if (space == 0) return;
  Rect client = rect_.Deflated(inset_);
  Rect track{client.right - space, client.top, client.right, client.bottom};
  painter.FillRect(track, 0xFFEDEDED);
  int trackHeight = track.Height();
  // Example: a track of 200 over content of 400 gives a thumb of 100 and a range of 200, and a
  // scroll of 100 puts the thumb 50 below the track top.
  int thumb = std::max(24, trackHeight * trackHeight / std::max(1, contentHeight_));
  int range = std::max(1, contentHeight_ - trackHeight);
  int top = track.top + (trackHeight - thumb) * scrollY_ / range;
  Rect thumbRect{track.left + 1, top + 1, track.right - 1, top + thumb - 1};
  painter.FillRoundRect(thumbRect, 3, 0xFFB8B8B8);
}

}  // namespace ui
