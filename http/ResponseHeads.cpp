/*
 * Collects the head lines of a transfer. Each status line opens a Response, and later header lines
 * become its name/raw-value fields. Find reads only the last response, and FindRawInAny scans all
 * responses from the first; both take the first matching field.
 */
#include "http/ResponseHeads.h"

#include <algorithm>

#include "http/HeaderLine.h"

namespace http {

void ResponseHeads::Clear() {
  responses_.clear();
  text_.clear();
}

void ResponseHeads::AddLine(const char* data, size_t size) {
  // Appends only up to the cap: with 1990 bytes kept, a 30-byte line adds 10.
  if (text_.size() < kLoggedTextLimit) text_.append(data, std::min(size, kLoggedTextLimit - text_.size()));
  std::string_view line(data, size);
  if (long status = StatusOfLine(line)) {
    responses_.push_back(Response{status, {}});
    return;
  }
  std::string_view name, value;
  // Header lines before any status line, and the blank line ending a head, are dropped.
  if (responses_.empty() || !SplitHeaderLine(line, &name, &value)) return;
  responses_.back().fields.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> ResponseHeads::Find(const std::string& name) const {
  if (responses_.empty()) return std::nullopt;
  for (const auto& [fieldName, value] : responses_.back().fields)
    if (NameEquals(fieldName, name)) return TrimValue(value);
  return std::nullopt;
}

std::optional<std::string> ResponseHeads::FindRawInAny(const std::string& name) const {
  for (const Response& response : responses_)
    for (const auto& [fieldName, value] : response.fields)
      if (NameEquals(fieldName, name)) return value;
  return std::nullopt;
}

}  // namespace http
