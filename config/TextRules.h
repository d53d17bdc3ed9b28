// How the configuration turns label and answer texts into field values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace config {

// The decimal conversion of a label: optional blanks and sign, then digits; 0 when there are
// none; clamped to the int range (as the C runtime's _wtoi).
int LeadingInt(const std::string& text);

// A strict decimal of an answer element: optional surrounding blanks, an optional sign and
// digits that fit the type. nullopt otherwise (the field then keeps its value).
std::optional<int> StrictInt(const std::string& text);
std::optional<int64_t> StrictInt64(const std::string& text);

// Outside text as valid UTF-8: every invalid byte sequence becomes U+FFFD, so that logs,
// reports and the window never meet broken text.
std::string ValidUtf8(const std::string& text);

// The text without any carriage return or line feed.
std::string WithoutLineBreaks(std::string text);

}  // namespace config
