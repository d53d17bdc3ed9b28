// Rules on download URLs shared by the start-up facts and the product configuration.
#pragma once

#include <string>

namespace config {

// A URL that may become a download source: not empty and not a CDN URL (http/CdnUrl.h).
bool IsUsableDownloadUrl(const std::string& url);

}  // namespace config
