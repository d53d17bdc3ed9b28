// The process-wide memo of remote lengths by URL. A length learnt once (by a size probe
// or from a loaded task-info file) is trusted for the rest of the process, so a retry of
// the same download makes no second probe.
#pragma once

#include <cstdint>
#include <string>

namespace download {

// Stores the pair unless the URL is empty or the length is 0.
void RememberContentLength(const std::string& url, int64_t length);
// The stored length, or 0.
int64_t FindContentLength(const std::string& url);
// Forgets everything (tests; a process never needs it).
void ForgetContentLengths();

}  // namespace download
