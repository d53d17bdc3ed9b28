#include "telemetry/weblog/CurlHttpClient.h"

#include <curl/curl.h>

#include <ctime>

#include "platform/Platform.h"
#include "platform/PrivateFiles.h"
#include "util/Strings.h"

namespace telemetry::weblog {

namespace {

size_t AppendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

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
  CURL* curl = curl_easy_init();
  if (!curl) {
    AppendClientErrorLog("Failed to create CURL connection\n");
    return CURLE_FAILED_INIT;
  }
  std::string received;
  curl_slist* headers = nullptr;
  CURLcode rc = CURLE_OK;
  const std::string proxy = Proxy();
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  if (!proxy.empty()) curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());

  if ((rc = curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L)) != CURLE_OK) {
    LogFailure("Failed to set connection time out [%d]\n", rc);
  } else if ((rc = curl_easy_setopt(curl, CURLOPT_TIMEOUT, 40L)) != CURLE_OK) {
    LogFailure("Failed to set time out [%d]\n", rc);
  } else if ((rc = curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody)) != CURLE_OK) {
    LogFailure("Failed to set CURLOPT_WRITEFUNCTION [%d]\n", rc);
  } else if ((rc = curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L)) != CURLE_OK) {
    LogFailure("Failed to CURLOPT_FOLLOWLOCATION [%d]\n", rc);
  } else if ((rc = curl_easy_setopt(curl, CURLOPT_URL, url.c_str())) != CURLE_OK) {
    LogFailure("Failed to set CURLOPT_URL [%d]\n", rc);
  } else if ((headers = curl_slist_append(nullptr, headerLine.c_str())),
             (rc = curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers)) != CURLE_OK) {
    LogFailure("Failed to set CURLOPT_HTTPHEADER [%d]\n", rc);
  } else if ((rc = curl_easy_setopt(curl, CURLOPT_POST, 1L)) != CURLE_OK) {
    LogFailure("Failed to set CURLOPT_POST [%d]\n", rc);
  } else if ((rc = curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()))) !=
                 CURLE_OK ||
             (rc = curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str())) != CURLE_OK) {
    LogFailure("Failed to set CURLOPT_POSTFIELDS [%d]\n", rc);
  } else if ((rc = curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received)) != CURLE_OK) {
    LogFailure("Failed to set CURLOPT_WRITEDATA [%d]\n", rc);
  } else if ((rc = curl_easy_perform(curl)) != CURLE_OK) {
    LogFailure("Failed to perform request [%d]\n", rc);
  } else {
    long status = 0;
    if ((rc = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status)) != CURLE_OK) {
      LogFailure("Failed to perform request [%d]\n", rc);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      responses_[std::this_thread::get_id()] = Response{status, std::move(received)};
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return rc;
}

}  // namespace telemetry::weblog
