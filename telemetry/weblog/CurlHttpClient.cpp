#include "telemetry/weblog/CurlHttpClient.h"

#include <curl/curl.h>

#include "http/Transfer.h"

#include <ctime>

#include "platform/Platform.h"
#include "platform/PrivateFiles.h"
#include "util/Strings.h"

namespace telemetry::weblog {

namespace {

void LogFailure(const char* format, int code) { AppendClientErrorLog(util::Format(format, code)); }

}  // namespace

void AppendClientErrorLog(const std::string& line) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // The folder beside the program may belong to someone else: a link planted as ".log" is
  // never followed, and the line is dropped as for a file that cannot be opened.
  platform::AppendPrivateFile(platform::Platform::Current().ExecutableFolder() + "/Logs/.log",
                              util::Format("[%u/%u/%u-%u:%u:%u] ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                           t.tm_hour, t.tm_min, t.tm_sec) +
                                  line);
}

int CurlHttpClient::SetProxy(const std::string& proxy) {
  std::lock_guard<std::mutex> lock(mutex_);
  proxy_ = proxy;
  return 0;
}

std::string CurlHttpClient::Proxy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return proxy_;
}

long CurlHttpClient::GetResponseCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = responses_.find(std::this_thread::get_id());
  return it == responses_.end() ? 0 : it->second.status;
}

std::string CurlHttpClient::GetResponse() const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = responses_.find(std::this_thread::get_id());
  return it == responses_.end() ? std::string() : it->second.body;
}

int CurlHttpClient::Post(const std::string& url, const std::string& headerLine, const std::string& body) {
  http::Transfer transfer;
  if (!transfer.ok()) {
    AppendClientErrorLog("Failed to create CURL connection\n");
    return CURLE_FAILED_INIT;
  }
  std::string received;
  const std::string proxy = Proxy();
  http::Limits limits;
  limits.connectTimeoutSeconds = 30;
  limits.timeLimitMs = 40000;
  CURLcode rc = transfer.Begin(url, limits);
  transfer.ReceiveText(&received);
  CURL* curl = transfer.handle();
  curl_slist* headers = curl_slist_append(nullptr, headerLine.c_str());
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_ACCEPT_ENCODING, "");
  if (!proxy.empty()) set(CURLOPT_PROXY, proxy.c_str());
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_POST, 1L);
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  set(CURLOPT_POSTFIELDS, body.c_str());
  if (rc != CURLE_OK) {
    LogFailure("Failed to set up the request [%d]\n", rc);
  } else if ((rc = transfer.Perform()) != CURLE_OK) {
    LogFailure("Failed to perform request [%d]\n", rc);
  } else {
    std::lock_guard<std::mutex> lock(mutex_);
    responses_[std::this_thread::get_id()] = Response{transfer.status(), std::move(received)};
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  return rc;
}

}  // namespace telemetry::weblog
