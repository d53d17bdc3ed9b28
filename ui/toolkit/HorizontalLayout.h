// Places its children left to right. Children with a fixed width get it; the others share
// what is left. When every child is fixed, `align` ("left", "center", "right") places the
// group in the leftover space. A child without a fixed height spans the client height.
#pragma once

#include "ui/toolkit/Container.h"

namespace ui {

class HorizontalLayout : public Container {
 public:
  HorizontalLayout() : Container("HorizontalLayout") {}
  void Arrange(const Rect& rect) override;
  void SetChildAlign(TextAlign align) { childAlign_ = align; NeedLayout(); }

 private:
  TextAlign childAlign_ = TextAlign::Left;
};

}  // namespace ui
