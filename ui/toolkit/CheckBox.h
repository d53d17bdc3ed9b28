// A two-state box: an option without a group, so a click toggles it.
#pragma once

#include "ui/toolkit/Option.h"

namespace ui {

class CheckBox : public Option {
 public:
  CheckBox() : Option("CheckBox") { align_ = TextAlign::Left; }
  bool GetCheck() const { return IsSelected(); }
  void SetCheck(bool check) { Selected(check); }
};

}  // namespace ui
