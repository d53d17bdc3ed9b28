// The image mini-language of layout attributes:
//   skin\bkprogress.png
//   file='skin\progress.png' source='1,1,149,6' corner='1,1,1,1' dest='0,0,20,20' mask='#FFFF00FF'
// `source` is a sub-rectangle of the image (left, top, right, bottom), `dest` the place inside
// the control (same form, relative to the control), `corner` the nine-slice margins that are
// not stretched, `mask` a colour drawn as transparent. `&apos;` quotes have already been
// decoded by the XML reader; double quotes are accepted as well.
#pragma once

#include <optional>
#include <string>

#include "ui/toolkit/Geometry.h"

namespace ui {

struct ImageSpec {
  std::string file;            // entry name or a name registered in the image cache
  std::optional<Rect> source;  // whole image when absent
  std::optional<Rect> dest;    // whole control when absent
  Edges corner;
  std::optional<Color> mask;

  bool IsEmpty() const { return file.empty(); }
};

// False for text that is neither a bare name nor a well-formed key list; unknown keys are
// skipped (the caller logs the whole attribute once).
bool ParseImageSpec(const std::string& text, ImageSpec* out);

}  // namespace ui
