/*
 * Builds and sends exception reports. ExceptionReportBody turns a kind and its number into an
 * exception code and form-encodes it with the masked request and package URLs, ExceptionReportUrl
 * picks the endpoint, and SendExceptionReport POSTs the body once and returns the libcurl result.
 */
#include "telemetry/report/ExceptionReport.h"

#include <curl/curl.h>

#include "core/Settings.h"
#include "http/Transfer.h"
#include "log/Log.h"
#include "telemetry/TelemetrySettings.h"
#include "util/Strings.h"

namespace telemetry::report {

namespace {

// application/x-www-form-urlencoded, as a form would send it.
std::string FormValue(const std::string& value) { return util::PercentEncode(value, "*-._"); }

}  // namespace

std::string ExceptionReportBody(ExceptionKind kind, int downloaderId, int number, const std::string& configRequestUrl,
                                const std::string& packageUrl) {
  std::string code;
  // The number goes into the code only for check and setup kinds, e.g. Md5Failed with number 2
  // gives "MD5_Check_Fail_Cfg2".
  switch (kind) {
    case ExceptionKind::TooManyRedirects: code = "Url_Too_Many_Redirects"; break;
    case ExceptionKind::Md5AndSignatureFailed: code = util::Format("MD5_Hash_Check_Fail_Cfg%d", number); break;
    case ExceptionKind::Md5Failed: code = util::Format("MD5_Check_Fail_Cfg%d", number); break;
    case ExceptionKind::SignatureFailed: code = util::Format("Hash_Check_Fail_Cfg%d", number); break;
    case ExceptionKind::SetupFailed: code = util::Format("Setup_Exit_Code_%d", number); break;
  }
  // Credentials are masked before the comma join, and the joined text is encoded as one value,
  // comma included.
  const std::string other = util::MaskUrlCredentials(configRequestUrl) + "," + util::MaskUrlCredentials(packageUrl);
  // With id 7 and a redirect loop: "pid=7&type=2&exception_code=Url_Too_Many_Redirects&other="
  // followed by the encoded URLs.
  return util::Format("pid=%d&type=2&exception_code=", downloaderId) + FormValue(code) + "&other=" + FormValue(other);
}

std::string ExceptionReportUrl(const std::string& configGlobalHost) {
  // In the test environment the report goes to the configuration server's own host, not to the
  // configured alert service.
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
  // Each option is set only while rc is still CURLE_OK, so rc ends as the first failure; libcurl
  // does not copy POSTFIELDS, so body must outlive Perform, which it does as a parameter.
  if (rc == CURLE_OK) rc = curl_easy_setopt(transfer.handle(), CURLOPT_POST, 1L);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(transfer.handle(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  if (rc == CURLE_OK) rc = curl_easy_setopt(transfer.handle(), CURLOPT_POSTFIELDS, body.c_str());
  if (rc == CURLE_OK) rc = transfer.Perform();
  const char* prefix = kind == ExceptionKind::TooManyRedirects ? " Send error report1, response is "
                       : kind == ExceptionKind::SetupFailed      ? " Send error report3, response is "
                                                                 : " Send error report2, response is ";
  LOG(INFO) << prefix << response << ", return " << static_cast<int>(rc);
  // The CURLcode is returned as an int; 0 means the transfer itself succeeded, whatever the
  // service answered.
  return rc;
}

}  // namespace telemetry::report
