#include "config/TextRules.h"

#include <algorithm>
#include <climits>

#include "util/Strings.h"

namespace config {

int LeadingInt(const std::string& text) {
  return static_cast<int>(std::clamp<int64_t>(util::ParseLeadingInt(text), INT_MIN, INT_MAX));
}

std::optional<int64_t> StrictInt64(const std::string& text) {
  int64_t value = 0;
  if (!util::ParseInt64(util::Trim(text), &value)) return std::nullopt;
  return value;
}

std::optional<int> StrictInt(const std::string& text) {
  auto value = StrictInt64(text);
  if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

std::string ValidUtf8(const std::string& text) { return util::Utf32ToUtf8(util::Utf8ToUtf32(text)); }

std::string WithoutLineBreaks(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
  return text;
}

}  // namespace config
