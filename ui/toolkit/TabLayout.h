// Shows exactly one child, the selected page, over its whole client area. Pages that are not
// selected are hidden, so their controls stay findable but never paint or take input.
#pragma once

#include "ui/toolkit/Container.h"

namespace ui {

class TabLayout : public Container {
 public:
  TabLayout() : Container("TabLayout") {}
  void Arrange(const Rect& rect) override;
  // Selects a page by zero-based index and raises "tabselect"; false (nothing changes) when
  // out of range.
  bool SelectItem(int index);
  int GetCurSel() const { return selected_; }
  // Before the pages exist (the `selectedid` attribute): remembered and applied as they come.
  void SetInitialSelection(int index) { selected_ = index; }
  void AddPage(std::unique_ptr<Control> page);

 private:
  int selected_ = 0;
};

}  // namespace ui
