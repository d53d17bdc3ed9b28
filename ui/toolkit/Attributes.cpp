/*
 * Parses attribute text from layout files: booleans, integers, comma lists of two or four
 * integers, border sizes, and #RRGGBB or #AARRGGBB colours. Each parser returns false on bad text
 * and writes *out only on success, so a caller's default survives a bad value.
 */
#include "ui/toolkit/Attributes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "util/Strings.h"

namespace ui::attr {

bool ParseBool(const std::string& text, bool* out) {
  // Surrounding space and letter case are ignored, so " TRUE " parses, while other text such as
  // "1" is rejected.
  std::string t = util::ToLowerAscii(util::Trim(text));
  if (t == "true") {
    *out = true;
    return true;
  }
  if (t == "false") {
    *out = false;
    return true;
  }
  return false;
}

bool ParseInt(const std::string& text, int* out) {
  int64_t value = 0;
  if (!util::ParseInt64(util::Trim(text), &value)) return false;
  if (value < -1000000 || value > 1000000) return false;  // no layout value is anywhere near
  *out = static_cast<int>(value);
  return true;
}

namespace {
bool ParseIntList(const std::string& text, size_t count, std::vector<int>* values) {
  std::vector<std::string> parts = util::Split(text, ',');
  // Needs exactly count parts: "300,200" gives a size, while "1,2,3" fails for one.
  if (parts.size() != count) return false;
  values->resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (!ParseInt(parts[i], &(*values)[i])) return false;
  }
  return true;
}
}  // namespace

bool ParseSize(const std::string& text, Size* out) {
  std::vector<int> v;
  if (!ParseIntList(text, 2, &v)) return false;
  *out = {v[0], v[1]};
  return true;
}

bool ParseEdges(const std::string& text, Edges* out) {
  std::vector<int> v;
  if (!ParseIntList(text, 4, &v)) return false;
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool ParseBorderSize(const std::string& text, Edges* out) {
  int one = 0;
  // A single number applies to all four edges, so "2" gives {2, 2, 2, 2}. Otherwise the text must
  // hold four numbers.
  if (ParseInt(text, &one)) {
    *out = {one, one, one, one};
    return true;
  }
  return ParseEdges(text, out);
}

bool ParseColor(const std::string& text, Color* out) {
  std::string t = util::Trim(text);
  if (t.size() != 7 && t.size() != 9) return false;
  if (t[0] != '#') return false;
  Color value = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    char c = t[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Each hex digit shifts in four bits, so eight digits fill the 32 bits exactly.
    value = (value << 4) | static_cast<Color>(digit);
  }
  // Seven characters mean #RRGGBB and get opaque alpha, so "#000001" becomes 0xFF000001.
  if (t.size() == 7) value |= 0xFF000000u;
  *out = value;
  return true;
}

}  // namespace ui::attr
