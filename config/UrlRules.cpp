#include "config/UrlRules.h"

#include "http/CdnUrl.h"

namespace config {

bool IsUsableDownloadUrl(const std::string& url) { return !url.empty() && !http::IsCdnUrl(url); }

}  // namespace config
