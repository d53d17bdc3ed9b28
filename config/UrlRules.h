// Rules on download URLs shared by the start-up facts and the product configuration.
#pragma once

#include <string>

namespace config {

// A URL containing "cdn." or "dl." (case-sensitive) names a CDN host and is never used as a
// download source.
bool IsCdnUrl(const std::string& url);

// A URL that may become a download source: not empty and not a CDN URL.
bool IsUsableDownloadUrl(const std::string& url);

}  // namespace config
