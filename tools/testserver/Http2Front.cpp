/*
 * Runs nginx as a TLS and HTTP/2 front for a backend on loopback. Start stores the settings and
 * tries random ports. StartOnPort writes nginx.conf into the folder, spawns nginx and probes the
 * readiness path until nginx itself answers 204, and Stop kills the child. The folder holds the
 * configuration, pid, error log and every temp directory, so nginx needs no system paths. Port()
 * is nonzero only between a successful start and Stop.
 */
#include "tools/testserver/Http2Front.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/Platform.h"

namespace testserver {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kReadyPath = "/.well-known/brindle-front";

// The upstream keepalive needs proxy_http_version 1.1 and an empty Connection header, both set
// below. With buffering off, the backend's bytes pass on as they come, so its stalls, throttles
// and cuts reach the client. Host $http_host hands the client's host and port to the backend.
std::string Config(const std::string& folder, int port, const std::string& cert, const std::string& key,
                   int backendPort) {
  const std::string p = std::to_string(port), b = std::to_string(backendPort);
  return "daemon off;\n"
         "master_process off;\n"
         "pid " + folder + "/nginx.pid;\n"
         "error_log " + folder + "/nginx-error.log warn;\n"
         "events { worker_connections 1024; }\n"
         "http {\n"
         "  access_log off;\n"
         "  client_body_temp_path " + folder + "/body;\n"
         "  proxy_temp_path " + folder + "/proxy;\n"
         "  fastcgi_temp_path " + folder + "/fastcgi;\n"
         "  uwsgi_temp_path " + folder + "/uwsgi;\n"
         "  scgi_temp_path " + folder + "/scgi;\n"
         "  upstream backend { server 127.0.0.1:" + b + "; keepalive 64; }\n"
         "  server {\n"
         "    listen 127.0.0.1:" + p + " ssl http2;\n"
         "    server_name localhost;\n"
         "    ssl_certificate " + cert + ";\n"
         "    ssl_certificate_key " + key + ";\n"
         "    http2_max_concurrent_streams 256;\n"
         "    location = " + kReadyPath + " { return 204; }\n"
         "    location / {\n"
         "      proxy_pass http://backend;\n"
         "      proxy_http_version 1.1;\n"
         "      proxy_set_header Connection \"\";\n"
         "      proxy_set_header Host $http_host;\n"
         "      proxy_buffering off;\n"
         "      proxy_request_buffering off;\n"
         "      proxy_redirect off;\n"
         "      proxy_read_timeout 300s;\n"
         "      proxy_max_temp_file_size 0;\n"
         "    }\n"
         "  }\n"
         "}\n";
}

}  // namespace

Http2Front::Http2Front() = default;

Http2Front::~Http2Front() { Stop(); }

bool Http2Front::Start(const std::string& folder, const std::string& certPath, const std::string& keyPath,
                       int backendPort) {
  // The fields are stored before anything else because StartOnPort reads them on every attempt.
  folder_ = folder;
  certPath_ = certPath;
  keyPath_ = keyPath;
  backendPort_ = backendPort;
  if (!std::filesystem::exists(kNginx)) {
    std::fprintf(stderr, "testserver: %s is missing (scripts/setup installs nginx-light)\n", kNginx);
    return false;
  }
  // nginx cannot tell which port it got for port 0: take a random high one, and another
  // when it is taken.
  std::random_device random;
  std::uniform_int_distribution<int> ports(20000, 59999);
  // Up to eight random ports; a failed attempt has already stopped its nginx.
  for (int attempt = 0; attempt < 8; ++attempt)
    if (StartOnPort(ports(random))) return true;
  std::fprintf(stderr, "testserver: nginx did not come up; see %s/nginx-error.log\n", folder.c_str());
  return false;
}

bool Http2Front::StartOnPort(int port) {
  const std::string conf = folder_ + "/nginx.conf";
  std::ofstream(conf) << Config(folder_, port, certPath_, keyPath_, backendPort_);
  platform::SpawnRequest request;
  request.program = kNginx;
  request.args = {"-p", folder_, "-e", folder_ + "/nginx-error.log", "-c", conf};
  int error = 0;
  nginx_ = platform::Platform::Current().Spawn(request, &error);
  if (!nginx_) return false;
  // Verification is off because the probe only asks whether the listener answers; each connect
  // gives up after 200 ms.
  httplib::SSLClient probe("localhost", port);
  probe.enable_server_certificate_verification(false);
  probe.set_connection_timeout(0, 200000);
  for (int i = 0; i < 100; ++i) {
    if (auto answer = probe.Get(kReadyPath); answer && answer->status == 204) {
      port_ = port;
      return true;
    }
    // Between probes, waits up to 50 ms for nginx to exit; an exit ends the probing early, so
    // Start moves on to another port instead of running all 100 probes.
    if (nginx_->Wait(50) == platform::WaitResult::Exited) break;  // the port was taken
  }
  Stop();
  return false;
}

// With no process it returns at once, so the destructor and StartOnPort may both call it;
// otherwise it waits up to 5 s for the killed child.
void Http2Front::Stop() {
  if (!nginx_) return;
  nginx_->Kill();
  nginx_->Wait(5000);
  nginx_.reset();
  port_ = 0;
}

}  // namespace testserver
