#include "config/UrlRules.h"

namespace config {

bool IsCdnUrl(const std::string& url) {
  return url.find("cdn.") != std::string::npos || url.find("dl.") != std::string::npos;
}

bool IsUsableDownloadUrl(const std::string& url) { return !url.empty() && !IsCdnUrl(url); }

}  // namespace config
