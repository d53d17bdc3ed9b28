// The HTTP client of WebLog: one libcurl handle per request, certificate checks on, redirects
// followed, 30 s to connect and 40 s for the whole transfer. The last response (body and
// status) is kept per calling thread, so the sender thread and reporting threads can share one
// client. Failures append a line to "Logs/.log" beside the executable (dropped when that file
// cannot be opened); neither URLs nor the proxy ever go into that log.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace telemetry::weblog {

class CurlHttpClient {
 public:
  // Empty: no proxy. Returns 0.
  int SetProxy(const std::string& proxy);
  // POST of `body` with one header line; the libcurl result code (0 when a response came).
  int Post(const std::string& url, const std::string& headerLine, const std::string& body);
  // Status and body of the calling thread's last response (0 and "" before any).
  long GetResponseCode() const;
  std::string GetResponse() const;

 private:
  struct Response {
    long status = 0;
    std::string body;
  };
  std::string Proxy() const;

  mutable std::mutex mutex_;
  std::string proxy_;
  std::map<std::thread::id, Response> responses_;
};

// Appends "[y/m/d-h:m:s] " + line to the client error log (line ends with "\n").
void AppendClientErrorLog(const std::string& line);

}  // namespace telemetry::weblog
