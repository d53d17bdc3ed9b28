// The attributes of a layout file's `Window` root.
#pragma once

#include <map>
#include <string>

#include "ui/toolkit/Geometry.h"

namespace ui {

struct WindowProperties {
  Size size;
  Edges sizebox;      // resize border
  Edges caption;      // drag area: left, top, right margins and the height from the top
  Size roundCorner;
  bool showShadow = false;
  std::string shadowPosition;
  int shadowSize = 0;
  int shadowDarkness = 0;
  bool gdiplusText = false;
  bool bkTrans = false;
  // Links of mark-up text, and text coloured "#000001" (the skin's marker for link text).
  Color linkColor = 0xFF28BF74;
  Color linkHoverColor = 0xFFE18407;
  // `Default` entries of scrollbar.xml: control class ("VScrollBar") -> attribute list.
  std::map<std::string, std::string> defaults;
};

}  // namespace ui
