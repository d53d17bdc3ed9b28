/*
 * Keeps only the selected page visible and lays out the visible pages over the inset client area.
 */
#include "ui/toolkit/TabLayout.h"

namespace ui {

void TabLayout::AddPage(std::unique_ptr<Control> page) {
  // Count() before adding is the new page's index, so a selection set earlier shows its page once
  // that page arrives.
  page->SetVisible(Count() == selected_);
  Add(std::move(page));
}

bool TabLayout::SelectItem(int index) {
  if (index < 0 || index >= Count()) return false;
  int old = selected_;
  selected_ = index;
  for (int i = 0; i < Count(); ++i) ChildAt(i)->SetVisible(i == index);
  NeedLayout();
  // Re-selecting the current page reapplies visibility and layout but raises no notification.
  if (old != index) Notify("tabselect", index);
  return true;
}

void TabLayout::Arrange(const Rect& rect) {
  rect_ = rect;
  Rect client = rect.Deflated(inset_);
  contentHeight_ = client.Height();
  for (auto& child : children_) {
    if (!child->IsVisible()) continue;
    child->Arrange(client.Deflated(child->Padding()));
  }
}

}  // namespace ui
