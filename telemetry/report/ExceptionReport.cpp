#include "telemetry/report/ExceptionReport.h"

#include <curl/curl.h>

#include "core/Log.h"
#include "http/Transfer.h"
#include "core/Settings.h"
#include "telemetry/TelemetrySettings.h"
#include "util/Strings.h"

namespace telemetry::report {

std::string ExceptionReportBody(ExceptionKind kind, int downloaderId, int configSource,
                                const std::string& configRequestUrl, const std::string& packageUrl) {
  const char* code = nullptr;
  switch (kind) {
    case ExceptionKind::TooManyRedirects:
      return util::Format("pid=%d&type=2&exception_code=Url_Too_Many_Redirects&other=%s,%s", downloaderId,
                          configRequestUrl.c_str(), packageUrl.c_str());
    case ExceptionKind::Md5AndSignatureFailed: code = "MD5_Hash_Check_Fail_Cfg"; break;
    case ExceptionKind::Md5Failed: code = "MD5_Check_Fail_Cfg"; break;
    case ExceptionKind::SignatureFailed: code = "Hash_Check_Fail_Cfg"; break;
  }
  return util::Format("pid=%d&type=2&exception_code=%s%d&other=%s,%s", downloaderId, code, configSource,
                      configRequestUrl.c_str(), packageUrl.c_str());
}

std::string ExceptionReportUrl(const std::string& configGlobalHost) {
  if (core::Settings::TestEnv()) return "https://" + configGlobalHost + "/api/exception/send";
  return core::Settings::Get(settings::kAlertServiceUrl) + "/api/exception/send";
}

int SendExceptionReport(ExceptionKind kind, const std::string& url, const std::string& body) {
  std::string response;
  http::Transfer transfer;
  http::Limits limits;
  limits.connectTimeoutSeconds = 8;
  limits.timeLimitMs = 10000;
  limits.maxRedirects = -1;
  CURLcode rc = transfer.Begin(url, limits);
  transfer.ReceiveText(&response);
  if (rc == CURLE_OK) rc = curl_easy_setopt(transfer.handle(), CURLOPT_POST, 1L);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(transfer.handle(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  if (rc == CURLE_OK) rc = curl_easy_setopt(transfer.handle(), CURLOPT_POSTFIELDS, body.c_str());
  if (rc == CURLE_OK) rc = transfer.Perform();
  LOG(INFO) << (kind == ExceptionKind::TooManyRedirects ? " Send error report1, response is "
                                                         : " Send error report2, response is ")
            << response << ", return " << static_cast<int>(rc);
  return rc;
}

}  // namespace telemetry::report
