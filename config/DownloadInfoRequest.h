// The pieces of the download-information request that need no network: forming the URL and
// cutting the `Downloader` element out of the body. CConfigure::getDownloadInfoXml puts them
// together with the transfer.
#pragma once

#include <string>

namespace config {

// Site ids whose request goes to the configuration server host for Chinese sites.
bool IsChinaSite(int siteId);

struct DownloadInfoRequest {
  std::string url;  // empty when it would not fit kMaxUrlLength
  std::string tag;  // "test", "cn" or "com": names the host in the log
};

constexpr size_t kMaxRequestUrlLength = 511;

// The request for `Downloader_id` (the query's SoftWareID), `Language_id` and `Site_id`:
// plain HTTP to the global host in the test environment, else HTTPS to the host chosen by the
// site; "&package_type=5" only for Windows versions below 10. Hosts come from the settings.
DownloadInfoRequest FormDownloadInfoRequest(int languageId, int downloaderId, int siteId, bool testEnvironment,
                                            bool olderWindows);

// The text from the first "<Downloader>" to the end of the first "</Downloader>" after it.
// False (and *element untouched) when either tag is missing. Nothing is parsed here.
bool CutDownloaderElement(const std::string& body, std::string* element);

}  // namespace config
