#include "tools/testserver/PackageHostRole.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

namespace testserver {

namespace {

// Largest block handed to the sink in one provider call.
constexpr size_t kChunk = 64 * 1024;

// The whole text must be a decimal integer: "12" gives 12, while "", "12ms" and "x" give the
// fallback.
int64_t ParseNumber(const std::string& text, int64_t fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  return (end && *end == '\0') ? v : fallback;
}

// "bytes=A-B" or "bytes=A-" (B = -1). False for anything else (suffix ranges, lists).
bool ParseRange(const std::string& header, int64_t* first, int64_t* last) {
  const std::string prefix = "bytes=";
  if (header.compare(0, prefix.size(), prefix) != 0) return false;
  std::string range = header.substr(prefix.size());
  auto dash = range.find('-');
  // A dash at position 0 is a suffix range such as "-500", and a comma makes a list; both are
  // refused.
  if (dash == std::string::npos || dash == 0 || range.find(',') != std::string::npos) return false;
  *first = ParseNumber(range.substr(0, dash), -1);
  *last = dash + 1 == range.size() ? -1 : ParseNumber(range.substr(dash + 1), -2);
  // A bad end parses to -2 and fails this test, while an open end is -1. So "bytes=100-" gives 100
  // and -1, and "bytes=200-100" and "bytes=10-x" are refused.
  return *first >= 0 && *last >= -1 && (*last == -1 || *last >= *first);
}

// A missing or unparseable parameter falls back to the Fault default, so a query without these
// keys changes nothing; method and rangeStart are never read from it.
Fault FaultFromQuery(const httplib::Request& req) {
  Fault f;
  auto num = [&](const char* key, int64_t fallback) {
    return req.has_param(key) ? ParseNumber(req.get_param_value(key), fallback) : fallback;
  };
  f.status = static_cast<int>(num("status", 0));
  f.cut = num("cut", -1);
  f.stallMs = num("stall", 0);
  f.stallAfter = num("stall_after", 0);
  f.surplus = num("surplus", 0);
  f.lieTotal = num("lie_total", -1);
  f.lieStart = num("lie_start", -1);
  f.ignoreRange = num("ignore_range", 0) != 0;
  f.throttle = num("throttle", 0);
  f.lieLength = num("lie_length", -1);
  if (req.has_param("encoding")) f.encoding = req.get_param_value("encoding");
  return f;
}

// A separator at position 0 fails and leaves both outputs untouched; the second part may be empty.
bool SplitPair(const std::string& text, char separator, std::string* a, std::string* b) {
  auto at = text.find(separator);
  if (at == std::string::npos || at == 0) return false;
  *a = text.substr(0, at);
  *b = text.substr(at + 1);
  return true;
}

}  // namespace

// Lists only fields that differ from their defaults, in a fixed order, so a fault with no effect
// gives "". stall_after appears only together with stall.
std::string Fault::Describe() const {
  std::ostringstream out;
  auto add = [&](const char* key, int64_t value) {
    if (out.tellp() > 0) out << ",";
    out << key << "=" << value;
  };
  if (status) add("status", status);
  if (cut >= 0) add("cut", cut);
  if (stallMs) add("stall", stallMs);
  if (stallMs && stallAfter) add("stall_after", stallAfter);
  if (surplus) add("surplus", surplus);
  if (lieTotal >= 0) add("lie_total", lieTotal);
  if (lieStart >= 0) add("lie_start", lieStart);
  if (ignoreRange) add("ignore_range", 1);
  if (throttle) add("throttle", throttle);
  if (!encoding.empty()) {
    if (out.tellp() > 0) out << ",";
    out << "encoding=" << encoding;
  }
  if (lieLength >= 0) add("lie_length", lieLength);
  return out.str();
}

// A xorshift32 (shifts 13, 17, 5) that keeps the top byte of each state. A zero seed becomes 1
// because a zero state would stay zero.
std::string PatternBytes(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  uint32_t x = seed ? seed : 1;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

void PackageHostRole::Install(TestServer& server) {
  server_ = &server;
  // The one route takes every path; Serve tells HEAD from GET by req.method.
  server.Get("/.*", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
}

bool PackageHostRole::Configure(const std::string& key, const std::string& value) {
  std::string path, rest;
  if (!SplitPair(value, '=', &path, &rest)) return false;
  if (key == "file") {
    std::ifstream in(rest, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    SetFile(path, buffer.str());
    return true;
  }
  if (key == "gen") {
    std::string size = rest, seed = "1";
    // Without a colon, size stays the whole rest and seed stays "1"; "/a.bin=1048576:7" makes 1
    // MiB from seed 7. An unparseable seed becomes 1.
    SplitPair(rest, ':', &size, &seed);
    int64_t n = ParseNumber(size, -1);
    if (n < 0) return false;
    SetFile(path, PatternBytes(static_cast<size_t>(n), static_cast<uint32_t>(ParseNumber(seed, 1))));
    return true;
  }
  if (key == "redirect") {
    AddRedirect(path, rest);
    return true;
  }
  if (key == "throttle") {
    Fault f;
    // Added with times -1, so it throttles every later request for the path.
    f.throttle = ParseNumber(rest, 0);
    if (f.throttle <= 0) return false;
    AddFault(path, f);
    return true;
  }
  if (key == "cdn") {
    // The path must already hold a file, so "cdn" comes after "file" or "gen" for it.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    if (it == files_.end()) return false;
    std::stringstream parts(rest);
    std::getline(parts, it->second.cdn.cfRay, ',');
    std::getline(parts, it->second.cdn.cfCacheStatus, ',');
    std::getline(parts, it->second.cdn.xCache, ',');
    return true;
  }
  return false;
}

void PackageHostRole::SetFile(const std::string& path, std::string content, CdnHeaders cdn) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Content is shared and const, so a response already streaming keeps its bytes after the path is
  // replaced or removed.
  files_[path] = File{std::make_shared<const std::string>(std::move(content)), std::move(cdn)};
}

void PackageHostRole::RemoveFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.erase(path);
}

void PackageHostRole::AddRedirect(const std::string& from, const std::string& to, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  redirects_[from] = {to, status};
}

void PackageHostRole::AddFault(const std::string& path, Fault fault, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[path].push_back(FaultRule{std::move(fault), times});
}

void PackageHostRole::SetHeadStyle(HeadStyle style) {
  std::lock_guard<std::mutex> lock(mutex_);
  style_ = style;
}

void PackageHostRole::ClearFaults(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.erase(path);
}

bool PackageHostRole::TakeFault(const std::string& path, const std::string& method, int64_t rangeStart,
                                Fault* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = faults_.find(path);
  if (it == faults_.end()) return false;
  // Rules are tried in the order added. An empty method matches both methods, and a rule with a
  // range start never matches an unranged request, which passes -1.
  for (auto rule = it->second.begin(); rule != it->second.end(); ++rule) {
    if (!rule->fault.method.empty() && rule->fault.method != method) continue;
    if (rule->fault.rangeStart >= 0 && rule->fault.rangeStart != rangeStart) continue;
    *out = rule->fault;
    // A positive count runs down and erases its rule at zero, while -1 is never counted down; the
    // return right after the erase keeps the dead iterator unused.
    if (rule->remaining > 0 && --rule->remaining == 0) it->second.erase(rule);
    return true;
  }
  return false;
}

void PackageHostRole::Serve(const httplib::Request& req, httplib::Response& res) {
  File file;
  HeadStyle style;
  {
    // The lock covers only the lookups and the File copy; the body goes out without it.
    std::lock_guard<std::mutex> lock(mutex_);
    style = style_;
    auto redirect = redirects_.find(req.path);
    if (redirect != redirects_.end()) {
      const std::string& to = redirect->second.first;
      // A target starting with "/" becomes an absolute URL on this server. Redirects are checked
      // before files, and neither a redirect nor a 404 gets the fault and bytes notes.
      std::string location = to.compare(0, 1, "/") == 0 ? server_->Url(to) : to;
      res.status = redirect->second.second;
      res.set_header(style.lowerCaseNames ? "location" : "Location", location);
      server_->Note(req, "redirect", location);
      return;
    }
    auto found = files_.find(req.path);
    if (found == files_.end()) {
      res.status = 404;
      res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
      return;
    }
    file = found->second;
  }
  const std::string& content = *file.content;
  const int64_t size = static_cast<int64_t>(content.size());

  int64_t first = -1, last = -1;
  // A Range that fails to parse counts as none, so the answer is 200 with the whole file.
  bool ranged = req.has_header("Range") && ParseRange(req.get_header_value("Range"), &first, &last);

  Fault fault;
  // Only a ranged request offers its start to the rules; the query string is read only when no
  // rule matched.
  if (!TakeFault(req.path, req.method, ranged ? first : -1, &fault)) fault = FaultFromQuery(req);
  server_->Note(req, "fault", fault.Describe());
  // Starts at "0" so error, HEAD and empty answers record no body bytes; the provider rewrites it
  // after each block.
  server_->Note(req, "bytes", "0");

  auto header = [&](std::string name, const std::string& value) {
    if (style.lowerCaseNames)
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    res.set_header(name, value);
  };
  // Each filler header counts its name plus 64: the 60-byte value and 4 bytes of separator and
  // line end. With fillerBytes 200, "A-Filler-0" counts 74, so three headers go out (222).
  for (size_t i = 0, written = 0; written < style.fillerBytes; ++i) {
    std::string name = "A-Filler-" + std::to_string(i);
    header(name, std::string(60, 'f'));
    written += name.size() + 64;
  }
  if (style.contentLocation) header("Content-Location", "/elsewhere" + req.path);
  if (!file.cdn.cfRay.empty()) header("CF-RAY", file.cdn.cfRay);
  if (!file.cdn.cfCacheStatus.empty()) header("CF-Cache-Status", file.cdn.cfCacheStatus);
  if (!file.cdn.xCache.empty()) header("X-Cache", file.cdn.xCache);

  // Answers before ranges are looked at, but keeps the filler and CDN headers already set.
  if (fault.status) {
    res.status = fault.status;
    res.set_content("<html><body><h1>" + std::to_string(fault.status) + "</h1>error page</body></html>",
                    "text/html");
    return;
  }

  header("Accept-Ranges", "bytes");
  int64_t from = 0, to = size - 1;
  if (ranged && !fault.ignoreRange) {
    // Also catches every range on an empty file.
    if (first >= size) {
      res.status = 416;
      header("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
    from = first;
    to = last < 0 ? size - 1 : std::min(last, size - 1);
    // Both claimed ends move by the same amount while the body stays from..to. With size 1000,
    // "bytes=100-" and lie_start=0 claim "bytes 0-899/1000" yet send bytes 100 to 999.
    int64_t claimedStart = fault.lieStart >= 0 ? fault.lieStart : from;
    int64_t claimedTotal = fault.lieTotal >= 0 ? fault.lieTotal : size;
    res.status = 206;
    header("Content-Range", "bytes " + std::to_string(claimedStart) + "-" +
                                        std::to_string(claimedStart + (to - from)) + "/" +
                                        std::to_string(claimedTotal));
  } else {
    res.status = 200;
  }

  // An unranged empty file has to = -1, and the max turns that into 0; surplus adds filler bytes
  // on top.
  const int64_t length = std::max<int64_t>(0, to - from + 1) + fault.surplus;
  if (!fault.encoding.empty()) header("Content-Encoding", fault.encoding);
  if (req.method == "HEAD") {
    // HEAD sets Content-Length itself because no provider follows; lie_length replaces only this
    // value.
    header("Content-Length", std::to_string(fault.lieLength >= 0 ? fault.lieLength : length));
    return;
  }
  if (length == 0) {
    res.set_content("", "application/octet-stream");
    return;
  }
  struct Progress {
    int64_t sent = 0;
    bool stalled = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  };
  // The provider is called once per block and holds copies, so the running count and the stall
  // flag live in this shared struct. data keeps the content alive after the maps change.
  auto progress = std::make_shared<Progress>();
  auto data = file.content;
  TestServer* server = server_;
  const httplib::Request* request = &req;
  res.set_content_provider(
      static_cast<size_t>(length), "application/octet-stream",
      [=](size_t offset, size_t remaining, httplib::DataSink& sink) {
        // The stall happens once, when sent first reaches stallAfter; a false from
        // SleepUnlessStopping ends the response.
        if (fault.stallMs > 0 && !progress->stalled && progress->sent >= fault.stallAfter) {
          progress->stalled = true;
          if (!server->SleepUnlessStopping(fault.stallMs)) return false;
        }
        // Returning false ends the response early. The trim below makes exactly cut bytes go out
        // first: with cut=1000, the first block is 1000 bytes and the next call stops.
        if (fault.cut >= 0 && progress->sent >= fault.cut) return false;
        size_t n = std::min(remaining, kChunk);
        if (fault.cut >= 0) n = std::min<size_t>(n, static_cast<size_t>(fault.cut - progress->sent));
        // Trims the block so the stall begins exactly at byte stallAfter.
        if (fault.stallMs > 0 && !progress->stalled && fault.stallAfter > progress->sent)
          n = std::min<size_t>(n, static_cast<size_t>(fault.stallAfter - progress->sent));
        if (fault.throttle > 0) {
          // Blocks are at most max(1024, BPS/20) bytes, and each waits until sent/BPS seconds
          // after start. At 100000 BPS the blocks are 5000 bytes, and the block after 50000 bytes
          // waits until 500 ms.
          n = std::min<size_t>(n, static_cast<size_t>(std::max<int64_t>(1024, fault.throttle / 20)));
          auto due = progress->start + std::chrono::microseconds(progress->sent * 1000000 / fault.throttle);
          auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
          if (wait.count() > 0 && !server->SleepUnlessStopping(wait.count())) return false;
        }
        // Bytes past the file's end (surplus at the tail) are filler.
        std::string block(n, 'Z');
        // offset counts body bytes already handed out, so at is the file position; any part of the
        // block past size stays 'Z'.
        int64_t at = from + static_cast<int64_t>(offset);
        if (at < size) {
          size_t take = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size - at));
          block.replace(0, take, data->data() + at, take);
        }
        // A failed write means the client is gone, so sending stops.
        if (!sink.write(block.data(), block.size())) return false;
        progress->sent += static_cast<int64_t>(n);
        server->Note(*request, "bytes", std::to_string(progress->sent));
        return true;
      });
}

}  // namespace testserver
