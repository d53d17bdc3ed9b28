#include "config/DownloadInfoRequest.h"

#include "config/ConfigKeys.h"
#include "util/Strings.h"

namespace config {

namespace {
constexpr const char kOpenTag[] = "<Downloader>";
constexpr const char kCloseTag[] = "</Downloader>";
}  // namespace

bool IsChinaSite(int siteId) {
  for (int china : {54, 93, 118, 127, 133, 290})
    if (siteId == china) return true;
  return false;
}

DownloadInfoRequest FormDownloadInfoRequest(int languageId, int downloaderId, int siteId, bool testEnvironment,
                                            bool olderWindows) {
  DownloadInfoRequest request;
  std::string scheme = "https://";
  std::string host;
  if (testEnvironment) {
    scheme = "http://";
    host = core::Settings::Get(kConfigServerHost);
    request.tag = "test";
  } else if (IsChinaSite(siteId)) {
    host = core::Settings::Get(kConfigServerHostChina);
    request.tag = "cn";
  } else {
    host = core::Settings::Get(kConfigServerHost);
    request.tag = "com";
  }
  std::string url = scheme + host +
                    util::Format("/queryDownloader?LanguageId=%d&SoftWareID=%d&SiteID=%d%s", languageId, downloaderId,
                                 siteId, olderWindows ? "&package_type=5" : "");
  // A cut-off URL would ask for something else; an over-long host setting sends nothing.
  if (url.size() <= kMaxRequestUrlLength) request.url = std::move(url);
  return request;
}

bool CutDownloaderElement(const std::string& body, std::string* element) {
  size_t open = body.find(kOpenTag);
  if (open == std::string::npos) return false;
  size_t close = body.find(kCloseTag, open + sizeof kOpenTag - 1);
  if (close == std::string::npos) return false;
  *element = body.substr(open, close + sizeof kCloseTag - 1 - open);
  return true;
}

}  // namespace config
