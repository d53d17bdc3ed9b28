/*
 * Wraps one libcurl easy handle. Begin resets it and sets the common rules, the optional
 * ReceiveText, OnHeader and CancelWhen add per-request wiring, and Perform runs it. Static thunks
 * receive `this` as libcurl user data and route header lines into heads_, body bytes into a capped
 * string, the scheme check before each request, and the cancel poll. When a thunk stops a transfer
 * it records its reason in refusal_, which Describe then prefers over libcurl's own text. Begin
 * clears all that wiring, so the other setters must come after it.
 */
#include "http/Transfer.h"

#include <cctype>
#include <cstring>

#include "http/HttpSettings.h"

namespace http {

namespace {

std::string SchemeOf(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos) return "";
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

// libcurl's and the system's texts start with a capital and may end in a line break.
std::string AsPhrase(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
  // Only a capital followed by a non-capital is lowered: "Connection refused" becomes "connection
  // refused", while an acronym like "SSL" keeps its case.
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      !std::isupper(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

// The error buffer starts empty so Describe never reads unset bytes.
Transfer::Transfer(bool makeHandle) : curl_(makeHandle ? curl_easy_init() : nullptr) { errorBuffer_[0] = '\0'; }

Transfer::~Transfer() {
  if (curl_) curl_easy_cleanup(curl_);
}

CURLcode Transfer::Begin(const std::string& url, const Limits& limits) {
  // Per-request state is cleared before the handle check, so even a transfer without a handle
  // keeps nothing from a previous request.
  refusal_.clear();
  heads_.Clear();
  headerCallback_ = nullptr;
  headerData_ = nullptr;
  text_ = nullptr;
  cancel_ = nullptr;
  sawHttps_ = false;
  errorBuffer_[0] = '\0';
  // begun_ remembers the outcome so Perform returns it without running anything.
  if (!curl_) return begun_ = CURLE_FAILED_INIT;
  // Reset drops every option a previous request or caller set on the handle.
  curl_easy_reset(curl_);

  const std::string scheme = SchemeOf(url);
  if (scheme != "http" && scheme != "https") {
    refusal_ = "only http and https addresses are fetched";
    return begun_ = CURLE_UNSUPPORTED_PROTOCOL;
  }
  const std::string bundle = CaBundle();
  const long minSpeed = static_cast<long>(core::Settings::GetInt(kMinSpeedBytesPerSecond));
  const long minSpeedWindow = static_cast<long>(core::Settings::GetInt(kMinSpeedWindowSeconds));

  CURLcode code = CURLE_OK;
  // Applies options in order until one fails; `code` then keeps that first failure and the rest
  // are skipped.
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(curl_, option, value);
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_ERRORBUFFER, errorBuffer_);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  // A chain that started on HTTPS stays there; PrereqThunk catches http -> https -> http.
  set(CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
  set(CURLOPT_FOLLOWLOCATION, limits.maxRedirects >= 0 ? 1L : 0L);
  if (limits.maxRedirects >= 0) set(CURLOPT_MAXREDIRS, limits.maxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!bundle.empty()) set(CURLOPT_CAINFO, bundle.c_str());
  // The speed floor applies only when both settings are positive; either at 0 turns it off.
  if (minSpeed > 0 && minSpeedWindow > 0) {
    set(CURLOPT_LOW_SPEED_LIMIT, minSpeed);
    set(CURLOPT_LOW_SPEED_TIME, minSpeedWindow);
  }
  if (limits.connectTimeoutSeconds > 0) set(CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  if (limits.timeLimitMs > 0) set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeLimitMs));
  set(CURLOPT_HEADERFUNCTION, &Transfer::HeaderThunk);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_PREREQFUNCTION, &Transfer::PrereqThunk);
  set(CURLOPT_PREREQDATA, this);
  return begun_ = code;
}

// Begin nulls text_, so this must follow Begin to take effect.
void Transfer::ReceiveText(std::string* body, size_t limit) {
  body->clear();
  text_ = body;
  textLimit_ = limit;
  if (!curl_) return;
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Transfer::TextThunk);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
}

void Transfer::OnHeader(curl_write_callback callback, void* userData) {
  headerCallback_ = callback;
  headerData_ = userData;
}

void Transfer::CancelWhen(const std::atomic<bool>* cancel) {
  cancel_ = cancel;
  if (!curl_) return;
  curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Transfer::ProgressThunk);
  curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
}

CURLcode Transfer::Perform() {
  if (begun_ != CURLE_OK) return begun_;
  return curl_easy_perform(curl_);
}

long Transfer::status() const {
  long status = 0;
  if (curl_) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::string Transfer::effectiveUrl() const {
  char* url = nullptr;
  if (curl_) curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &url);
  return url ? url : "";
}

long Transfer::redirectCount() const {
  long count = 0;
  if (curl_) curl_easy_getinfo(curl_, CURLINFO_REDIRECT_COUNT, &count);
  return count;
}

// refusal_ comes first because the thunks end a transfer with generic codes (write error, abort by
// callback) whose own text would not say why.
std::string Transfer::Describe(CURLcode code) const {
  if (code == CURLE_OK) return "";
  if (!refusal_.empty()) return refusal_;
  switch (code) {
    case CURLE_FAILED_INIT:
      return "no HTTP handle could be made";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "host name not found";
    case CURLE_COULDNT_CONNECT: {
      long error = 0;
      if (curl_) curl_easy_getinfo(curl_, CURLINFO_OS_ERRNO, &error);
      return error ? AsPhrase(std::strerror(static_cast<int>(error))) : "could not connect";
    }
    case CURLE_UNSUPPORTED_PROTOCOL: {
      // Begin refuses such a URL itself, so here a redirect named a scheme not allowed.
      std::string target = heads_.Find("Location").value_or("");
      std::string scheme = SchemeOf(target);
      if (scheme == "http") return "redirect from https to http refused";
      return "redirect to " + (scheme.empty() ? std::string("an unknown scheme") : scheme + "://") + " refused";
    }
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects";
    default:
      // libcurl's detailed message in the error buffer is used before the generic text for the
      // code.
      return AsPhrase(errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code));
  }
}

size_t Transfer::HeaderThunk(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  // Heads are kept before the caller's callback runs, so a line is recorded even when that
  // callback aborts on it.
  transfer->heads_.AddLine(data, size * count);
  if (transfer->headerCallback_) return transfer->headerCallback_(data, size, count, transfer->headerData_);
  return size * count;
}

size_t Transfer::TextThunk(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  const size_t n = size * count;
  std::string& text = *transfer->text_;
  // With a 256 KiB limit, 262000 bytes held and a 200-byte chunk, 144 bytes are kept; returning 0
  // makes libcurl fail with CURLE_WRITE_ERROR.
  if (text.size() + n > transfer->textLimit_) {
    text.append(data, transfer->textLimit_ - text.size());
    transfer->refusal_ = "the answer is longer than " + std::to_string(transfer->textLimit_) + " bytes";
    return 0;
  }
  text.append(data, n);
  return n;
}

// Runs before each request of a redirect chain; once any hop was HTTPS, a later non-HTTPS hop is
// aborted.
int Transfer::PrereqThunk(void* self, char*, char*, int, int) {
  auto* transfer = static_cast<Transfer*>(self);
  char* scheme = nullptr;
  curl_easy_getinfo(transfer->curl_, CURLINFO_SCHEME, &scheme);
  const bool https = scheme && strcasecmp(scheme, "https") == 0;
  if (transfer->sawHttps_ && !https) {
    transfer->refusal_ = "redirect from https to http refused";
    return CURL_PREREQFUNC_ABORT;
  }
  transfer->sawHttps_ = transfer->sawHttps_ || https;
  return CURL_PREREQFUNC_OK;
}

int Transfer::ProgressThunk(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(self);
  // A nonzero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK.
  if (transfer->cancel_ && transfer->cancel_->load()) {
    transfer->refusal_ = "cancelled";
    return 1;
  }
  return 0;
}

}  // namespace http
