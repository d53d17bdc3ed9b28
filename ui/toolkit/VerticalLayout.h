// Stacks its children top to bottom. Children with a fixed height get it; the others share
// what is left equally (the last one takes the rounding rest). A child without a fixed
// width spans the client width less its padding.
#pragma once

#include "ui/toolkit/Container.h"

namespace ui {

class VerticalLayout : public Container {
 public:
  VerticalLayout() : Container("VerticalLayout") {}
  explicit VerticalLayout(std::string kind) : Container(std::move(kind)) {}
  void Arrange(const Rect& rect) override;

 private:
  int Place(const Rect& client, bool dryRun);
};

}  // namespace ui
