// The heads of every response of one transfer, redirects included, in order, as header
// fields looked up by whole name in any case (see HeaderLine.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace http {

class ResponseHeads {
 public:
  // Only this much of the raw head text is kept, for the log.
  static constexpr size_t kLoggedTextLimit = 2000;

  void Clear();
  // One line as libcurl passes it; a status line starts a new response.
  void AddLine(const char* data, size_t size);

  size_t responseCount() const { return responses_.size(); }
  // Status of the last response; 0 before any.
  long status() const { return responses_.empty() ? 0 : responses_.back().status; }
  // The value (blanks trimmed) of header `name` in the last response.
  std::optional<std::string> Find(const std::string& name) const;
  // The raw value (text after the colon, its leading blank kept) of the first occurrence of
  // `name` in any response, the way a CDN's header is reported wherever in a chain it came.
  std::optional<std::string> FindRawInAny(const std::string& name) const;
  // The first kLoggedTextLimit bytes of all heads as received.
  const std::string& loggedText() const { return text_; }

 private:
  struct Response {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> fields;  // name, raw value
  };
  std::vector<Response> responses_;
  std::string text_;
};

}  // namespace http
