// Reading one line of a response head as libcurl hands it over: a status line
// ("HTTP/1.1 206 Partial Content", "HTTP/2 206"), a header line ("Name: value\r\n") or the
// blank line that ends the head. HTTP/2 header names arrive in lower case and HTTP/1.1
// servers may write any case, so names are only ever compared case-blind and as a whole:
// "Content-Location" is never "Location", and a header that merely mentions another
// ("Access-Control-Expose-Headers: Content-Range") is not that header.
#pragma once

#include <string>
#include <string_view>

namespace http {

// The status of a status line; 0 when the line is not one.
long StatusOfLine(std::string_view line);

// Splits a header line at its first colon. `value` is the text after the colon up to the
// line end, untouched (its leading blank kept). False for status and blank lines.
bool SplitHeaderLine(std::string_view line, std::string_view* name, std::string_view* value);

// The line is the header `name` (any case); its value, blanks trimmed, goes to `value`.
bool IsHeader(std::string_view line, std::string_view name, std::string* value = nullptr);

bool NameEquals(std::string_view a, std::string_view b);
std::string TrimValue(std::string_view value);

}  // namespace http
