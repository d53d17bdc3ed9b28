// The outline of a rounded rectangle, added to cairo's current path as a closed sub-path for
// the caller to fill, stroke or clip with. The radius is cut to half the shorter side, so a
// small rectangle becomes a pill or a circle rather than a loop. Header only: the skin image
// generator draws with it too, and it runs before the toolkit library can be built.
#pragma once

#include <cairo.h>

#include <algorithm>

namespace ui {

inline void AddRoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  constexpr double kHalfPi = 1.57079632679489661923;
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kHalfPi, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kHalfPi);
  cairo_arc(cr, x + r, y + h - r, r, kHalfPi, 2 * kHalfPi);
  cairo_arc(cr, x + r, y + r, r, 2 * kHalfPi, 3 * kHalfPi);
  cairo_close_path(cr);
}

}  // namespace ui
