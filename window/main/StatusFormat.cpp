/*
 * Counts a format's conversions with CountConversions before Render hands it to snprintf; each
 * renderer returns the format unchanged when the count is negative or above one, and otherwise
 * measures the output with one snprintf call and fills it with a second.
 */
#include "window/main/StatusFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace window {

namespace {

// The number of conversions of `format` when every one is of a kind in `allowed` and takes no
// '*' argument; -1 otherwise.
int CountConversions(const std::string& format, const char* allowed) {
  int count = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i >= format.size()) return -1;
    if (format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0123456789.", format[i])) ++i;
    if (i >= format.size() || !std::strchr(allowed, format[i])) return -1;
    ++count;
  }
  return count;
}

template <class Value>
std::string Render(const std::string& format, Value value) {
  const int size = std::snprintf(nullptr, 0, format.c_str(), value);
  // A negative length from the measuring call leaves the format as written.
  if (size < 0) return format;
  std::vector<char> out(static_cast<size_t>(size) + 1);
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  return std::string(out.data(), static_cast<size_t>(size));
}

}  // namespace

std::string RenderNumberFormat(const std::string& format, double value) {
  if (CountConversions(format, "fFeEgG") > 1 || CountConversions(format, "fFeEgG") < 0) return format;
  return Render(format, value);
}

std::string RenderTextFormat(const std::string& format, const std::string& text) {
  const int conversions = CountConversions(format, "s");
  if (conversions < 0 || conversions > 1) return format;
  return Render(format, text.c_str());
}

}  // namespace window
