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
  SetupFailed,            // DL032: the setup package ended with an exit code other than 0
};

// The form body "pid=..&type=2&exception_code=..&other=<request URL>,<package URL>". `number`
// is the configuration's load source for the check reports (0 none, 1 server answer, 2
// fallback file) and the package's exit code for SetupFailed; the redirect report has none.
// Every value is form-encoded, so a URL's "&" or "=" cannot start a field of its own, and the
// URLs' user information is masked.
std::string ExceptionReportBody(ExceptionKind kind, int downloaderId, int number, const std::string& configRequestUrl,
                                const std::string& packageUrl);

// "https://" + the configuration server's global host in the test environment, else the
// alert service's address; the path is "/api/exception/send".
std::string ExceptionReportUrl(const std::string& configGlobalHost);

// POSTs the body (8 s to connect, 10 s in all), logs " Send error report1, response is "
// (redirects), " Send error report2, response is " (checks) or " Send error report3,
// response is " (setup) with the answer and the transfer result, and returns the libcurl
// result.
int SendExceptionReport(ExceptionKind kind, const std::string& url, const std::string& body);

}  // namespace telemetry::report
