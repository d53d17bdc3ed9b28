// The configuration server: answers "GET /queryDownloader?..." with a `Downloader`
// document, the way the product's server tells an installer which package is current.
//
// What it answers is set live by tests (thread-safe):
//   SetAnswer(elements)   a well-formed document with these child elements, in order
//   SetBody(text)         any body instead: garbage, text around the element, a document
//                         without its closing tag...
//   SetStatus(n)          the HTTP status (200 by default; the body goes with any status)
//   SetStallMs(ms)        wait this long before answering (a server that does not answer)
//   SetEndless(true)      a body that starts like a document and never ends
// WaitForQueries lets a test act while a query is still being answered (the server's own
// records only list answered requests). Every answered query carries the notes "answer" ("document", "body") and "stall" in its
// record; the query itself is the record's `query`.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/testserver/TestServer.h"

namespace testserver {

using XmlElements = std::vector<std::pair<std::string, std::string>>;

// "<Downloader><name>text</name>...</Downloader>" with the texts escaped for XML.
std::string DownloaderDocument(const XmlElements& elements);

class ConfigServerRole : public Role {
 public:
  static constexpr const char* kName = "config-server";
  static constexpr const char* kPath = "/queryDownloader";

  std::string Name() const override { return kName; }
  void Install(TestServer& server) override;
  // Keys: "element" (NAME=TEXT, appended to the answered document), "body" (a file whose
  // content is answered as is), "status" (N), "stall" (MS).
  bool Configure(const std::string& key, const std::string& value) override;

  void SetAnswer(XmlElements elements);
  void SetBody(std::string body);
  void SetStatus(int status);
  void SetStallMs(int64_t ms);
  void SetEndless(bool endless);
  // Waits until `count` queries have arrived (answered or not); false on timeout.
  bool WaitForQueries(size_t count, int64_t timeoutMs);

 private:
  void Serve(const httplib::Request& req, httplib::Response& res);

  TestServer* server_ = nullptr;
  std::mutex mutex_;
  XmlElements elements_;
  bool rawBody_ = false;
  std::string body_;
  int status_ = 200;
  int64_t stallMs_ = 0;
  bool endless_ = false;
  size_t queries_ = 0;
  std::condition_variable queryArrived_;
};

}  // namespace testserver
