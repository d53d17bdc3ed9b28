// The package host: serves files by path with ranged GETs and HEAD probes the way a web
// server or CDN edge does, plus redirects, CDN headers and injected faults.
//
// A GET with "Range: bytes=A-B" gets 206 and "Content-Range: bytes A-E/SIZE" where E is
// min(B, SIZE-1); a range starting at or past the end gets 416; no Range gets 200 with
// the whole file. HEAD gets the same head without a body.
//
// Faults are chosen per request (AddFault with a count and an optional range start to
// match) or per URL (a query string on the request, e.g. "?cut=1000&stall=3000"):
//   status=N        answer N with a small HTML error body
//   cut=N           close the connection after N body bytes
//   stall=MS        send nothing for MS milliseconds (after stall_after=N body bytes)
//   surplus=N       send N bytes beyond the asked range, with a Content-Length covering them
//   lie_total=N     claim N as the total in Content-Range
//   lie_start=N     claim N as the first byte in Content-Range (the body is still the range)
//   ignore_range=1  answer 200 with the whole file, whatever the Range asked
//   throttle=BPS    send at most BPS bytes per second on this response
//   encoding=NAME   label the body "Content-Encoding: NAME" (the bytes go as they are), the
//                   way a server compresses what it was never asked to compress
//   lie_length=N    a HEAD answer claims Content-Length N
// HEAD answers are written by the role alone (no body, its own Content-Length), so the
// head style (SetHeadStyle) shapes every header a probe sees.
// Every answered request carries a note "fault" (the faults applied, "" when none) and
// "bytes" (body bytes actually sent) in its record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/testserver/TestServer.h"

namespace testserver {

struct CdnHeaders {
  std::string cfRay;          // value of "CF-RAY", e.g. "7f1c2e3d4b5a6978-FRA"
  std::string cfCacheStatus;  // value of "CF-Cache-Status", e.g. "HIT"
  std::string xCache;         // value of "X-Cache", e.g. "HIT from edge-3"
};

struct Fault {
  std::string method;       // "GET" or "HEAD"; empty: both
  int64_t rangeStart = -1;  // only requests whose Range starts at this byte; -1: any
  int status = 0;
  int64_t cut = -1;
  int64_t stallMs = 0;
  int64_t stallAfter = 0;
  int64_t surplus = 0;
  int64_t lieTotal = -1;
  int64_t lieStart = -1;
  bool ignoreRange = false;
  int64_t throttle = 0;
  std::string encoding;
  int64_t lieLength = -1;
  // Human-readable form used in the request records, e.g. "cut=1000,stall=3000".
  std::string Describe() const;
};

// How the role writes its heads, as the servers of the world do: header names in lower case
// (legal in HTTP/1.1, what HTTP/2 always sends), a Content-Location on every answer, and a
// block of filler headers that sort before Content-Length (long CSP or cookie headers).
struct HeadStyle {
  bool lowerCaseNames = false;
  bool contentLocation = false;
  size_t fillerBytes = 0;
};

// Deterministic bytes (a seeded xorshift) so tests compare whole files cheaply.
std::string PatternBytes(size_t size, uint32_t seed = 1);

class PackageHostRole : public Role {
 public:
  static constexpr const char* kName = "package-host";
  std::string Name() const override { return kName; }
  void Install(TestServer& server) override;
  // Keys: "file" (PATH=DISKFILE, loaded into memory), "gen" (PATH=SIZE[:SEED]),
  // "redirect" (FROM=TO), "cdn" (PATH=RAY,CACHESTATUS[,XCACHE]), "throttle" (PATH=BPS).
  bool Configure(const std::string& key, const std::string& value) override;

  // Serves `content` at `path` from now on (replacing what was there: a size change
  // between runs is just a second call).
  void SetFile(const std::string& path, std::string content, CdnHeaders cdn = {});
  void RemoveFile(const std::string& path);
  // `to` is a path on this server or an absolute URL; a loop is two redirects at each other.
  void AddRedirect(const std::string& from, const std::string& to, int status = 302);
  // Applies `fault` to the next `times` matching requests of `path` (-1: all of them).
  // Faults added for a path apply in the order added; the first match wins.
  void AddFault(const std::string& path, Fault fault, int times = -1);
  void ClearFaults(const std::string& path);
  void SetHeadStyle(HeadStyle style);

 private:
  struct File {
    std::shared_ptr<const std::string> content;
    CdnHeaders cdn;
  };
  struct FaultRule {
    Fault fault;
    int remaining;
  };
  void Serve(const httplib::Request& req, httplib::Response& res);
  bool TakeFault(const std::string& path, const std::string& method, int64_t rangeStart, Fault* out);

  TestServer* server_ = nullptr;
  std::mutex mutex_;
  std::map<std::string, File> files_;
  std::map<std::string, std::pair<std::string, int>> redirects_;
  std::map<std::string, std::vector<FaultRule>> faults_;
  HeadStyle style_;
};

}  // namespace testserver
