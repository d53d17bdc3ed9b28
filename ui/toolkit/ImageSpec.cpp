/*
 * Parses an image attribute, either as a bare entry name or as a list of key='value' pairs. It
 * fills a local ImageSpec and copies it to the caller only on success.
 */
#include "ui/toolkit/ImageSpec.h"

#include "ui/toolkit/Attributes.h"
#include "util/Strings.h"

namespace ui {

namespace {
// The four numbers of the edge syntax become left, top, right and bottom of a rectangle, not
// margins.
bool ParseRectValue(const std::string& value, Rect* out) {
  Edges e;
  if (!attr::ParseEdges(value, &e)) return false;
  *out = {e.left, e.top, e.right, e.bottom};
  return true;
}
}  // namespace

bool ParseImageSpec(const std::string& text, ImageSpec* out) {
  std::string t = util::Trim(text);
  ImageSpec spec;
  // Without '=', the whole trimmed text is the name, so an empty text succeeds with an empty file.
  if (t.find('=') == std::string::npos) {
    // A bare entry name.
    if (t.find_first_of("'\"") != std::string::npos) return false;
    spec.file = t;
    *out = spec;
    return true;
  }
  size_t pos = 0;
  while (pos < t.size()) {
    while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
    if (pos >= t.size()) break;
    size_t eq = t.find('=', pos);
    if (eq == std::string::npos) return false;
    std::string key = util::ToLowerAscii(util::Trim(t.substr(pos, eq - pos)));
    size_t q = eq + 1;
    while (q < t.size() && t[q] == ' ') ++q;
    // Each value must be quoted. There is no escape: the value ends at the next quote of the same
    // kind, so file="it's.png" keeps its apostrophe.
    if (q >= t.size() || (t[q] != '\'' && t[q] != '"')) return false;
    char quote = t[q];
    size_t end = t.find(quote, q + 1);
    if (end == std::string::npos) return false;
    std::string value = t.substr(q + 1, end - q - 1);
    pos = end + 1;
    // file and res both set the name, and a later key overrides an earlier one. Unknown keys have
    // their value consumed and are ignored.
    if (key == "file" || key == "res") {
      spec.file = value;
    } else if (key == "source") {
      Rect r;
      if (!ParseRectValue(value, &r)) return false;
      spec.source = r;
    } else if (key == "dest") {
      Rect r;
      if (!ParseRectValue(value, &r)) return false;
      spec.dest = r;
    } else if (key == "corner") {
      if (!attr::ParseEdges(value, &spec.corner)) return false;
    } else if (key == "mask") {
      Color c;
      if (!attr::ParseColor(value, &c)) return false;
      spec.mask = c;
    }
  }
  // A key list must name a file, e.g. source='0,0,4,4' alone fails.
  if (spec.file.empty()) return false;
  *out = spec;
  return true;
}

}  // namespace ui
