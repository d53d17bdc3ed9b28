// Which URL the package comes from.
#include "core/OsInfo.h"
#include "http/CdnUrl.h"
#include "install/InstallFlow.h"
#include "install/PackageTransfer.h"
#include "log/Log.h"

namespace install {

// Takes the first candidate that http::IsCdnUrl does not flag. The counter's CDN verdict is only
// logged and never changes the choice. An empty or all-CDN list gives "".
std::string InstallFlow::checkRemotePath(std::vector<std::string> candidates) {
  LOG(INFO) << " isForbidCDN: " << (isForbidCDN() ? 1 : 0);
  for (const std::string& url : candidates) {
    if (http::IsCdnUrl(url)) continue;
    LOG(INFO) << " UrlUsed: " << url;
    return url;
  }
  LOG(INFO) << " checkRemotePath fail: " << -1;
  return "";
}

std::string InstallFlow::checkOlderWindowsLink(const std::string& url) {
  float version = 0;
  core::GetOsVersionName(&version);
  if (!(version < 10.0f) || url.find("_hpwin.exe") == std::string::npos) return url;

  long status = 0;
  const int result = transfer_.ProbeStatus(url, &status);
  LOG(INFO) << " Curl check win78 link, http code is " << status << ", curl code is " << result;
  // Only a 404 switches away; any other status, 0 included, keeps the link. The fallbacks are
  // tried in order, skipping empty and CDN ones.
  if (status != 404) return url;
  for (const std::string& fallback : {labels_.downloadUrl, labels_.extraDownloadUrl}) {
    if (fallback.empty() || http::IsCdnUrl(fallback)) continue;
    LOG(INFO) << " UrlUsed change to: " << fallback;
    return fallback;
  }
  return url;
}

}  // namespace install
