// An HTTP/2-over-TLS front for a test server, the way CDNs answer: nginx on a loopback port
// (`listen ... ssl http2`) passing every request unchanged to the test server behind it, so
// the roles, their faults and the request records all stay as they are, while clients meet
// HTTP/2 with its lower-case header names. nginx's own answer to
// "/.well-known/brindle-front" tells that the front is up; nothing else is answered by it.
//
// nginx runs in the foreground as a child of the test (one process, no daemon) from a
// configuration in the given folder and is killed when the front stops.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Process;
}

namespace testserver {

class Http2Front {
 public:
  Http2Front();
  ~Http2Front();  // stops
  Http2Front(const Http2Front&) = delete;
  Http2Front& operator=(const Http2Front&) = delete;

  // Starts nginx in `folder` with the certificate and key, in front of 127.0.0.1:backendPort.
  // False (with a line on stderr) when nginx is missing or does not come up.
  bool Start(const std::string& folder, const std::string& certPath, const std::string& keyPath, int backendPort);
  void Stop();
  int Port() const { return port_; }

 private:
  bool StartOnPort(int port);

  std::unique_ptr<platform::Process> nginx_;
  std::string folder_, certPath_, keyPath_;
  int backendPort_ = 0;
  int port_ = 0;
};

}  // namespace testserver
