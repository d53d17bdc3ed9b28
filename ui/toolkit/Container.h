// A control that owns children. Subclasses decide how the children are placed; the
// container brings inset, child gap, vertical scrolling and the paint/hit recursion.
#pragma once

#include <memory>
#include <vector>

#include "ui/toolkit/Control.h"

namespace ui {

class Container : public Control {
 public:
  using Control::Control;

  Container* AsContainer() override { return this; }
  void Add(std::unique_ptr<Control> child);
  const std::vector<std::unique_ptr<Control>>& Children() const { return children_; }
  int Count() const { return static_cast<int>(children_.size()); }
  Control* ChildAt(int index) const;

  void SetChildPadding(int gap) { childPadding_ = gap; }
  int ChildPadding() const { return childPadding_; }
  void SetVScrollBar(bool on) { vscroll_ = on; }
  bool HasVScrollBar() const { return vscroll_; }
  int ScrollY() const { return scrollY_; }
  void SetScrollY(int y);
  // Height the children need (set by the last Arrange); the scroll range is its excess.
  int ContentHeight() const { return contentHeight_; }

  Control* FindAt(Point p) override;
  Control* FindByName(const std::string& name) override;
  bool WantsMouse() const override { return vscroll_; }
  bool OnWheel(int deltaY) override;
  void Paint(Painter& painter) override;

  static constexpr int kScrollBarWidth = 8;

 protected:
  void AttachTo(Window* window, Control* parent) override;
  // Width taken from the client area by a visible scroll bar.
  int ScrollBarSpace() const;
  void PaintScrollBar(Painter& painter);

  std::vector<std::unique_ptr<Control>> children_;
  int childPadding_ = 0;
  bool vscroll_ = false;
  int scrollY_ = 0;
  int contentHeight_ = 0;
};

}  // namespace ui
