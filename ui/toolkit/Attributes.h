// The value forms of layout attributes: numbers, booleans, comma lists, colours.
// Every parser is total: malformed text yields false and leaves *out unchanged, so a bad
// attribute is logged and skipped instead of producing half-parsed geometry.
#pragma once

#include <string>

#include "ui/toolkit/Geometry.h"

namespace ui::attr {

bool ParseBool(const std::string& text, bool* out);         // "true" / "false"
bool ParseInt(const std::string& text, int* out);           // decimal, optional sign
bool ParseSize(const std::string& text, Size* out);         // "w,h"
bool ParseEdges(const std::string& text, Edges* out);       // "l,t,r,b"
// One value applies to all four edges ("1"), four values are left, top, right, bottom.
bool ParseBorderSize(const std::string& text, Edges* out);
// "#AARRGGBB" (alpha first) or "#RRGGBB" (opaque).
bool ParseColor(const std::string& text, Color* out);

}  // namespace ui::attr
