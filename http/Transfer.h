// The one place a libcurl easy handle is made. Every request of the program, whatever its
// shape, starts from Begin, which resets the handle and sets the rules no caller may skip:
//
//  - TLS certificate and host-name verification on, trusting the CA bundle setting too;
//  - HTTP and HTTPS only, for the request and for every redirect; no redirect from HTTPS to
//    HTTP anywhere in a chain; at most Limits::maxRedirects hops;
//  - the minimum-speed rule (HttpSettings.h): a transfer slower than the floor over the
//    window fails with CURLE_OPERATION_TIMEDOUT;
//  - CURLOPT_NOSIGNAL, and no compression asked for (a body arrives as the server has it).
//
// After Begin a caller adds what its request needs on handle() (its own write callback, a
// range, a form) or uses ReceiveText for a text answer, whose size is capped. Every response
// head is kept in heads(), also when the caller has its own header callback (OnHeader).
// One object serves one thread at a time.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "http/ResponseHeads.h"

namespace http {

// The most a text answer (the configuration answer, a collector's reply) may hold.
constexpr size_t kTextAnswerLimit = 256 * 1024;

struct Limits {
  long connectTimeoutSeconds = 0;  // 0: libcurl's own
  int64_t timeLimitMs = 0;         // whole transfer; 0: none
  long maxRedirects = 5;           // redirects followed; negative: none followed
};

class Transfer {
 public:
  // `makeHandle` false gives a transfer without a handle, as when libcurl cannot make one.
  explicit Transfer(bool makeHandle = true);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // False when libcurl could not make a handle; every request then fails with
  // CURLE_FAILED_INIT.
  bool ok() const { return curl_ != nullptr; }
  CURL* handle() const { return curl_; }

  // Resets the handle and sets the common rules for a request of `url`. A URL whose scheme
  // is not http or https is refused here (CURLE_UNSUPPORTED_PROTOCOL, nothing sent).
  CURLcode Begin(const std::string& url, const Limits& limits);
  // The body goes to `body` (cleared first), at most `limit` bytes; a longer answer ends
  // the transfer with CURLE_WRITE_ERROR and `body` holds its first `limit` bytes.
  void ReceiveText(std::string* body, size_t limit = kTextAnswerLimit);
  // Each header line also goes to `callback` (libcurl's header-callback contract: return
  // size × count to go on, anything else aborts).
  void OnHeader(curl_write_callback callback, void* userData);
  // While *cancel is true the transfer ends at its next progress call
  // (CURLE_ABORTED_BY_CALLBACK, at least once a second).
  void CancelWhen(const std::atomic<bool>* cancel);

  // Runs the transfer; the code of a refused Begin when it was refused.
  CURLcode Perform();

  const ResponseHeads& heads() const { return heads_; }
  long status() const;
  std::string effectiveUrl() const;
  long redirectCount() const;
  // What went wrong, in a few words for a person ("connection refused", "redirect from
  // https to http refused"); empty for CURLE_OK.
  std::string Describe(CURLcode code) const;

 private:
  static size_t HeaderThunk(char* data, size_t size, size_t count, void* self);
  static size_t TextThunk(char* data, size_t size, size_t count, void* self);
  static int PrereqThunk(void* self, char*, char*, int, int);
  static int ProgressThunk(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  CURL* curl_;
  char errorBuffer_[CURL_ERROR_SIZE];
  CURLcode begun_ = CURLE_OK;
  std::string refusal_;  // why the rules ended the transfer, for Describe
  ResponseHeads heads_;
  curl_write_callback headerCallback_ = nullptr;
  void* headerData_ = nullptr;
  std::string* text_ = nullptr;
  size_t textLimit_ = 0;
  const std::atomic<bool>* cancel_ = nullptr;
  bool sawHttps_ = false;
};

}  // namespace http
