// The CDN rule the configuration and the download session share.
#pragma once

#include <string>

namespace http {

// A URL containing "cdn." or "dl." (case-sensitive) names a CDN host: the configuration never
// takes one as a download source, and a download from one ends after too many failed attempts.
bool IsCdnUrl(const std::string& url);

}  // namespace http
