/*
 * Parses single head lines from libcurl. Status lines yield their three-digit code, header lines
 * split at the first colon, and names compare case-blind as whole strings. IsHeader chains these
 * steps: SplitHeaderLine rejects status lines through StatusOfLine, NameEquals matches the name,
 * and TrimValue cleans the value.
 */
#include "http/HeaderLine.h"

#include <cctype>

namespace http {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

long StatusOfLine(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") return 0;
  size_t space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  long status = 0;
  size_t i = space + 1;
  // Reads at most three digits after the first space: "HTTP/2 206" gives 206, while "HTTP/2 20"
  // stops one short and gives 0.
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && i < space + 4; ++i)
    status = status * 10 + (line[i] - '0');
  return i == space + 4 ? status : 0;
}

bool SplitHeaderLine(std::string_view line, std::string_view* name, std::string_view* value) {
  // Status lines are ruled out first because a reason phrase may hold a colon.
  if (StatusOfLine(line)) return false;
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  *name = line.substr(0, colon);
  std::string_view rest = line.substr(colon + 1);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
  *value = rest;
  return true;
}

bool NameEquals(std::string_view a, std::string_view b) {
  // Unequal lengths fail at once, so "Location" never matches "Content-Location".
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string TrimValue(std::string_view value) {
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  return std::string(value);
}

bool IsHeader(std::string_view line, std::string_view name, std::string* value) {
  std::string_view lineName, lineValue;
  if (!SplitHeaderLine(line, &lineName, &lineValue) || !NameEquals(lineName, name)) return false;
  if (value) *value = TrimValue(lineValue);
  return true;
}

}  // namespace http
