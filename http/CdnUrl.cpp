/*
 * Tells CDN URLs apart by a case-sensitive substring test for "cdn." or "dl.".
 */
#include "http/CdnUrl.h"

namespace http {

bool IsCdnUrl(const std::string& url) {
  return url.find("cdn.") != std::string::npos || url.find("dl.") != std::string::npos;
}

}  // namespace http
