// Exception reports: one form-encoded POST to the alert service when a download loops in
// redirects or a package fails its checks. Sent once, never retried, never shown; the only
// traces are a log line and the returned code.
#pragma once

#include <string>

namespace telemetry::report {

enum class ExceptionKind {
  TooManyRedirects,       // flow error DL022
  Md5AndSignatureFailed,  // DL015
  Md5Failed,              // DL013: signature passed
  SignatureFailed,        // DL014: MD5 passed
};

// The form body. `configSource` is the configuration's load source (0 none, 1 server answer,
// 2 fallback file; not part of the redirect report). Values go in as they are.
std::string ExceptionReportBody(ExceptionKind kind, int downloaderId, int configSource,
                                const std::string& configRequestUrl, const std::string& packageUrl);

// "https://" + the configuration server's global host in the test environment, else the
// alert service's address; the path is "/api/exception/send".
std::string ExceptionReportUrl(const std::string& configGlobalHost);

// POSTs the body (8 s to connect, 10 s in all), logs " Send error report1, response is "
// (redirects) or " Send error report2, response is " (checks) with the answer and the
// transfer result, and returns the libcurl result.
int SendExceptionReport(ExceptionKind kind, const std::string& url, const std::string& body);

}  // namespace telemetry::report
