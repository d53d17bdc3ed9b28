// Text that wraps at the control's width, top-aligned, and may hold mark-up links.
#pragma once

#include "ui/toolkit/Label.h"

namespace ui {

class Text : public Label {
 public:
  Text() : Label("Text") { multiline_ = true; }
};

}  // namespace ui
