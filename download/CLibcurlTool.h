// The program's own HTTP(S) requests over one libcurl easy handle: a body GET, a head probe,
// a ranged GET that streams one segment into the shared local file, and a form POST.
//
// One object serves one thread at a time; every request resets the handle first, so no
// option carries over. The handle may be null (curl_easy_init failed): every operation then
// logs " curl easy init fail !!!" and returns CURLE_FAILED_INIT. TLS verification is always
// on; the CA-bundle setting adds a bundle of trusted roots (tests trust a local test CA).
// libcurl's global initialisation is the caller's business (once per process, before any
// thread uses libcurl).
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "core/Settings.h"

class CDownloadThread;

namespace download {
// PEM file of extra trusted roots; empty: the system's.
extern const core::SettingKey kCaBundleSetting;
}  // namespace download

class CLibcurlTool {
 public:
  // The probe hands back at most this many bytes of response heads.
  static constexpr size_t kProbeTextLimit = 2000;
  static constexpr const char* kUserAgentHeader =
      "User-Agent:Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/62.0.3202.75 Safari/537.36";

  // Takes ownership of `curl` (may be null).
  explicit CLibcurlTool(CURL* curl);
  ~CLibcurlTool();
  CLibcurlTool(const CLibcurlTool&) = delete;
  CLibcurlTool& operator=(const CLibcurlTool&) = delete;

  // Body GET: `body` receives the whole body, also when the transfer failed. Never logs.
  CURLcode httpGet(const std::string& url, std::string& body);
  // The same with a limit on the whole transfer (CURLE_OPERATION_TIMEDOUT when it runs out;
  // 0 or less: none), for a request whose caller must not wait for ever on a silent server.
  CURLcode httpGetWithin(const std::string& url, std::string& body, int64_t timeLimitMs);
  // Head probe: `heads` receives the first 2000 bytes of every response head (redirects
  // included, in order), `status` the status of the last response, whatever the result.
  CURLcode httpGet(const std::string& url, std::string& heads, long& status);
  // Ranged GET of bytes first..last into the thread's task (see CDownloadThread).
  CURLcode httpDownloadContent(const std::string& url, int64_t first, int64_t last, CDownloadThread* thread);
  // Form POST on a fresh handle; `response` receives the body. Not logged.
  CURLcode HttpPost(const std::string& url, const std::string& body, std::string& response);

  // One log line per failed transfer; maps nothing.
  static void figureError(CURLcode code);
  // The line figureError writes for `code`.
  static std::string errorText(CURLcode code);

  // libcurl callbacks of the segment download; user data is the CDownloadThread.
  static size_t downloadFunc(char* data, size_t size, size_t count, void* thread);
  static size_t HeaderCallback(char* line, size_t size, size_t count, void* thread);

 private:
  // Verification on and the configured CA bundle; CURLE_OK or the failing option's code.
  static CURLcode applyTls(CURL* curl);

  CURL* curl_;
};
