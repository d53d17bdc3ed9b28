// Stacks its children top to bottom (BoxLayout.h). A child without a fixed width spans the
// client width less its padding; with a scroll bar the children may run past the bottom.
#pragma once

#include "ui/toolkit/BoxLayout.h"

namespace ui {

class VerticalLayout : public BoxLayout {
 public:
  VerticalLayout() : BoxLayout("VerticalLayout", Axis::Vertical) {}
  explicit VerticalLayout(std::string kind) : BoxLayout(std::move(kind), Axis::Vertical) {}
  void Arrange(const Rect& rect) override;
};

}  // namespace ui
