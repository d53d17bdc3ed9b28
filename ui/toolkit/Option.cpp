/*
 * Gives the option button its selected state. A click toggles it outside a group and always
 * selects it inside one; selecting in a group clears the other options of that group found through
 * the window.
 */
#include "ui/toolkit/Option.h"

#include "ui/toolkit/Painter.h"
#include "ui/toolkit/Window.h"

namespace ui {

void Option::Activate() {
  // Closing is always posted, so the option outlives its own click handler.
  Button::Activate();
  if (!group_.empty()) Selected(true);
  else Selected(!selected_);
}

void Option::Selected(bool selected, bool notify) {
  bool changed = selected != selected_;
  selected_ = selected;
  // Without a window no group members can be found, so nothing else is deselected. The others are
  // cleared without notification; only this option raises selectchanged.
  if (selected && !group_.empty() && window_) {
    for (Option* other : window_->OptionsOfGroup(group_)) {
      if (other != this && other->selected_) {
        other->selected_ = false;
        other->Invalidate();
      }
    }
  }
  Invalidate();
  if (notify && (changed || (selected && !group_.empty()))) Notify("selectchanged");
}

Color Option::CurrentTextColor() const {
  // A disabled option keeps the button's colour even when it is selected.
  if (enabled_ && selected_ && selectedTextColor_ != kNoColor) return selectedTextColor_;
  return Button::CurrentTextColor();
}

void Option::PaintStatusImage(Painter& painter) {
  if (selected_ && !selectedImage_.IsEmpty() && painter.DrawImage(selectedImage_, rect_)) return;
  Button::PaintStatusImage(painter);
}

}  // namespace ui
