// The program's own HTTP(S) requests over one libcurl easy handle: a body GET, a head probe,
// a ranged GET that streams one segment into the shared local file, and a form POST.
//
// Every request goes through the HTTP layer (http/Transfer.h), which sets the rules common to
// all of the program's requests (verification, protocols, redirects, minimum speed). One
// object serves one thread at a time; every request starts afresh, so no option carries
// over. Without a handle (libcurl could not make one) every operation logs
// " curl easy init fail !!!" and returns CURLE_FAILED_INIT. libcurl's global initialisation
// is the caller's business (once per process, before any thread uses libcurl).
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "http/ResponseHeads.h"
#include "http/Transfer.h"

class CDownloadThread;

// What a head probe learnt, redirects included.
struct ProbeAnswer {
  long status = 0;           // of the last response
  std::string effectiveUrl;  // the URL that gave the last response
  long redirects = 0;        // redirects followed
  http::ResponseHeads heads;
};

class CLibcurlTool {
 public:
  // Receive buffer of a segment transfer.
  static constexpr long kReceiveBufferBytes = 256 * 1024;
  static constexpr const char* kUserAgentHeader =
      "User-Agent:Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/62.0.3202.75 Safari/537.36";

  // Makes its handle; `withHandle` false stands for libcurl failing to make one.
  explicit CLibcurlTool(bool withHandle = true);
  ~CLibcurlTool();
  bool hasHandle() const { return transfer_.ok(); }
  CLibcurlTool(const CLibcurlTool&) = delete;
  CLibcurlTool& operator=(const CLibcurlTool&) = delete;

  // Body GET: `body` receives the body (at most http::kTextAnswerLimit bytes), also when
  // the transfer failed. Never logs.
  CURLcode httpGet(const std::string& url, std::string& body);
  // Head probe: `answer` receives every response head (redirects included, in order), the
  // status of the last response and the URL that gave it, whatever the result.
  CURLcode httpGet(const std::string& url, ProbeAnswer& answer);
  // Ranged GET of bytes first..last into the thread's task (see CDownloadThread). The
  // transfer ends early, as failed, once *cancel is true.
  CURLcode httpDownloadContent(const std::string& url, int64_t first, int64_t last, CDownloadThread* thread,
                               const std::atomic<bool>* cancel = nullptr);
  // Form POST on a fresh handle; `response` receives the body. Not logged.
  CURLcode HttpPost(const std::string& url, const std::string& body, std::string& response);

  // One log line per failed transfer; maps nothing.
  static void figureError(CURLcode code);
  // The line figureError writes for `code`.
  static std::string errorText(CURLcode code);
  // The last request's failure in a few words for a person ("connection refused").
  std::string describe(CURLcode code) const { return transfer_.Describe(code); }

  // libcurl callbacks of the segment download; user data is the CDownloadThread.
  static size_t downloadFunc(char* data, size_t size, size_t count, void* thread);
  static size_t HeaderCallback(char* line, size_t size, size_t count, void* thread);

 private:
  http::Transfer transfer_;
};
