// The transfer of the download-information request: a body GET on a fresh handle that
// follows up to 5 redirects, verifies TLS, and gives up after timeLimitMs (0 or less: never).
#pragma once

#include <cstdint>
#include <string>

namespace config {

// Returns the transfer's libcurl result code; *body receives what arrived, also on failure.
int FetchDownloadInfo(const std::string& url, int64_t timeLimitMs, std::string* body);

}  // namespace config
