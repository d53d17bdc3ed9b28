// Places its children left to right (BoxLayout.h). When every child is fixed, `align`
// ("left", "center", "right") places the group in the leftover space. A child without a
// fixed height spans the client height.
#pragma once

#include "ui/toolkit/BoxLayout.h"

namespace ui {

class HorizontalLayout : public BoxLayout {
 public:
  HorizontalLayout() : BoxLayout("HorizontalLayout", Axis::Horizontal) {}
  void Arrange(const Rect& rect) override;
  void SetChildAlign(TextAlign align) { childAlign_ = align; NeedLayout(); }

 private:
  TextAlign childAlign_ = TextAlign::Left;
};

}  // namespace ui
