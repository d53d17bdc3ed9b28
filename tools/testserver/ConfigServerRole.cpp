/*
 * Serves the configuration endpoint: Install registers a GET handler, and Serve answers each query
 * from a snapshot taken under one mutex. The answer is either a document built from the element
 * list or a raw body; `rawBody_` records which of the two was set last, so the later setter wins.
 * Each query bumps a counter and signals a condition variable, so WaitForQueries can see queries
 * that are still stalled. Stalls and the endless stream both check whether the server is stopping,
 * so a shutdown is never held up by an unanswered client.
 */
#include "tools/testserver/ConfigServerRole.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace testserver {

namespace {
// Only &, < and > are escaped, because the text only ever lands in element content; "a<b&c"
// becomes "a&lt;b&amp;c". Element names are inserted unescaped.
std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

bool ParseNonNegative(const std::string& text, int64_t* out) {
  // Digits only, at most 15 of them, so stoll always fits in int64 (999999999999999 is the largest
  // value). Signs, blanks and an empty string are rejected.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15) return false;
  *out = std::stoll(text);
  return true;
}
}  // namespace

std::string DownloaderDocument(const XmlElements& elements) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Downloader>\n";
  // Elements are written in vector order, one per line, so a repeated name gives repeated
  // elements.
  for (const auto& [name, text] : elements) xml += "  <" + name + ">" + EscapeXml(text) + "</" + name + ">\n";
  return xml + "</Downloader>\n";
}

void ConfigServerRole::Install(TestServer& server) {
  server_ = &server;
  server.Get(kPath, [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
}

bool ConfigServerRole::Configure(const std::string& key, const std::string& value) {
  int64_t number = 0;
  // The value splits at the first '=': "Url=a=b" gives the name "Url" with the text "a=b". An
  // empty name is refused, while empty text is allowed. Each call appends an element and switches
  // back to document mode.
  if (key == "element") {
    size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    elements_.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    rawBody_ = false;
    return true;
  }
  if (key == "body") {
    // The whole file is read as bytes. A file that cannot be opened returns false and leaves the
    // current answer unchanged.
    std::ifstream in(value, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    SetBody(buffer.str());
    return true;
  }
  // Statuses outside 100–599 fall through and return false.
  if (key == "status" && ParseNonNegative(value, &number) && number >= 100 && number <= 599) {
    SetStatus(static_cast<int>(number));
    return true;
  }
  if (key == "stall" && ParseNonNegative(value, &number)) {
    SetStallMs(number);
    return true;
  }
  return false;
}

// Unlike Configure's "element", this replaces the whole list instead of appending to it.
void ConfigServerRole::SetAnswer(XmlElements elements) {
  std::lock_guard<std::mutex> lock(mutex_);
  elements_ = std::move(elements);
  rawBody_ = false;
}

void ConfigServerRole::SetBody(std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  body_ = std::move(body);
  rawBody_ = true;
}

void ConfigServerRole::SetStatus(int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
}

void ConfigServerRole::SetStallMs(int64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  stallMs_ = ms;
}

void ConfigServerRole::SetEndless(bool endless) {
  std::lock_guard<std::mutex> lock(mutex_);
  endless_ = endless;
}

bool ConfigServerRole::WaitForQueries(size_t count, int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate form survives spurious wakeups, and it returns true at once if `count` queries
  // have already arrived.
  return queryArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return queries_ >= count; });
}

void ConfigServerRole::Serve(const httplib::Request& req, httplib::Response& res) {
  std::string body;
  int status;
  int64_t stallMs;
  bool raw, endless;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The query is counted before any stall, so a query that is still being held already satisfies
    // WaitForQueries.
    ++queries_;
    raw = rawBody_;
    body = raw ? body_ : DownloaderDocument(elements_);
    status = status_;
    stallMs = stallMs_;
    endless = endless_;
  }
  // Waiters are woken only after the lock is released, so they can take it straight away.
  queryArrived_.notify_all();
  server_->Note(req, "answer", raw ? "body" : "document");
  server_->Note(req, "stall", std::to_string(stallMs));
  // When SleepUnlessStopping returns false, the configured answer is dropped and 503 is sent
  // instead.
  if (stallMs > 0 && !server_->SleepUnlessStopping(stallMs)) {
    res.status = 503;
    return;
  }
  res.status = status;
  if (endless) {
    server_->Note(req, "answer", "endless");
    // The provider captures the server pointer, not the role.
    TestServer* server = server_;
    res.set_chunked_content_provider("text/xml; charset=utf-8", [server](size_t offset, httplib::DataSink& sink) {
      static const std::string filler(65536, ' ');
      // The first chunk (offset 0) opens the document, and every chunk carries 65536 spaces. No
      // closing tag is ever sent.
      const std::string& block = offset == 0 ? std::string("<Downloader>") + filler : filler;
      // Returning false ends the stream: this happens once the server is stopping or a write fails
      // because the client has gone.
      return !server->stopping() && sink.write(block.data(), block.size());
    });
    return;
  }
  // The configured body goes out with whatever status is set, including error statuses.
  res.set_content(body, "text/xml; charset=utf-8");
}

}  // namespace testserver
