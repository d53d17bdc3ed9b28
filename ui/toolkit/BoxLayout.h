// Places its children one after another along an axis (the horizontal and vertical layouts
// are this one algorithm). Children with a fixed length along the axis get it; the others
// share what is left equally, the last one taking the rounding rest. Across the axis a child
// spans the client area less its padding, or its fixed size when that is smaller.
#pragma once

#include <string>

#include "ui/toolkit/Container.h"

namespace ui {

class BoxLayout : public Container {
 public:
  enum class Axis { Horizontal, Vertical };

 protected:
  BoxLayout(std::string kind, Axis axis) : Container(std::move(kind)), axis_(axis) {}

  // What the visible children ask for along the axis.
  struct Demand {
    int fixed = 0;       // fixed lengths, the children's padding and the gaps between them
    int adjustable = 0;  // children that share the rest
  };
  Demand Measure() const;
  // Places the visible children within `client`, the first one at `start` along the axis.
  void Place(const Rect& client, int start, const Demand& demand);

 private:
  Axis axis_;
};

}  // namespace ui
