// One item of a Combo: a text (with its tooltip), its own height and visibility.
#pragma once

#include "ui/toolkit/Label.h"

namespace ui {

class ListLabelElement : public Label {
 public:
  ListLabelElement() : Label("ListLabelElement") { fixedHeight_ = 0; }
  // The `selected` attribute: the combo selects the item once it is added.
  bool InitiallySelected() const { return initiallySelected_; }
  void SetInitiallySelected(bool on) { initiallySelected_ = on; }

 private:
  bool initiallySelected_ = false;
};

}  // namespace ui
