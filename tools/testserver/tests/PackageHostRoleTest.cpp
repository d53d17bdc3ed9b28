/*
 * Exercises PackageHostRole through a real TestServer and the program's own HTTP client. Each
 * fixture test adds the role, publishes one 100000-byte file and starts the server on an ephemeral
 * port; Fetch then makes one request, optionally ranged, HEAD-only, redirect-following or trusting
 * a given CA bundle. The tests check answers byte for byte and headers by their raw lines, and
 * read back the server's records to check what was asked, which fault was applied and in what
 * order requests arrived.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "http/Transfer.h"
#include "testsupport/Sandbox.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace testserver {
namespace {

struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string head, body;
};

// Requests go through the program's own HTTP layer, as every libcurl handle does; its
// rules (verification, protocols) are what a client of these servers meets anyway.
Reply Fetch(const std::string& url, const std::string& range = "", bool head = false, const std::string& ca = "",
            bool follow = false) {
  Reply r;
  // The CA bundle reaches the client only through the settings file, so it is written before Begin
  // and removed again after the transfer.
  if (!ca.empty()) testsupport::WriteSettingsFile("[Network]\nCaBundle=" + ca + "\n");
  http::Transfer transfer;
  http::Limits limits;
  limits.timeLimitMs = 20000;
  // Redirect following allows five hops, which is what makes the loop test below end with too many
  // redirects.
  limits.maxRedirects = follow ? 5 : -1;
  r.code = transfer.Begin(url, limits);
  transfer.ReceiveText(&r.body, 1 << 30);
  // Range and NOBODY are set on the handle after Begin has prepared it and before Perform sends
  // the request.
  if (!range.empty()) curl_easy_setopt(transfer.handle(), CURLOPT_RANGE, range.c_str());
  if (head) curl_easy_setopt(transfer.handle(), CURLOPT_NOBODY, 1L);
  if (r.code == CURLE_OK) r.code = transfer.Perform();
  r.status = transfer.status();
  r.head = transfer.heads().loggedText();
  if (!ca.empty()) testsupport::RemoveSettingsFile();
  return r;
}

class PackageHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = &server_.AddRole(std::make_unique<PackageHostRole>());
    host_->SetFile("/pkg.bin", content_, {"7f1c2e3d4b5a6978-FRA", "HIT", ""});
    ASSERT_TRUE(server_.Start());
  }
  TestServer server_;
  PackageHostRole* host_ = nullptr;
  // Declared after server_ and host_ but used in SetUp, which runs after construction, so it is
  // set by then.
  const std::string content_ = PatternBytes(100000, 7);
};

TEST_F(PackageHostTest, AnswersRangesProbesAndMissingFilesLikeAWebServer) {
  Reply ranged = Fetch(server_.Url("/pkg.bin"), "100-199");
  EXPECT_EQ(ranged.status, 206);
  EXPECT_EQ(ranged.body, content_.substr(100, 100));
  EXPECT_NE(ranged.head.find("Content-Range: bytes 100-199/100000\r\n"), std::string::npos) << ranged.head;
  EXPECT_NE(ranged.head.find("CF-RAY: 7f1c2e3d4b5a6978-FRA\r\n"), std::string::npos);
  EXPECT_NE(ranged.head.find("CF-Cache-Status: HIT\r\n"), std::string::npos);

  // A last byte beyond the end is answered up to the real end.
  Reply tail = Fetch(server_.Url("/pkg.bin"), "99990-100000");
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, content_.substr(99990));
  EXPECT_NE(tail.head.find("Content-Range: bytes 99990-99999/100000"), std::string::npos);

  // A first byte equal to the file size (100000) lies past the last byte 99999, so no part can be
  // served.
  EXPECT_EQ(Fetch(server_.Url("/pkg.bin"), "100000-100001").status, 416);

  Reply probe = Fetch(server_.Url("/pkg.bin"), "", true);
  EXPECT_EQ(probe.status, 200);
  EXPECT_NE(probe.head.find("Content-Length: 100000\r\n"), std::string::npos) << probe.head;
  EXPECT_TRUE(probe.body.empty());

  EXPECT_EQ(Fetch(server_.Url("/missing.bin")).status, 404);
  EXPECT_EQ(Fetch(server_.Url("/pkg.bin")).body, content_);
}

// Both requests go to the same path, so RequestsTo returns them in arrival order; the 0-9 range
// yields a "bytes" note of 10.
TEST_F(PackageHostTest, RecordsEveryRequestWithWhatWasAskedAndWhatWasSent) {
  Fetch(server_.Url("/pkg.bin?x=1"), "0-9");
  Fetch(server_.Url("/pkg.bin"), "", true);
  auto requests = server_.RequestsTo("/pkg.bin");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].query, "x=1");
  EXPECT_EQ(requests[0].Header("range"), "bytes=0-9");
  EXPECT_EQ(requests[0].status, 206);
  EXPECT_EQ(requests[0].role, "package-host");
  EXPECT_EQ(requests[0].Note("bytes"), "10");
  EXPECT_EQ(requests[0].json["range"].asString(), "bytes=0-9");
  EXPECT_EQ(requests[1].method, "HEAD");
  EXPECT_LT(requests[0].seq, requests[1].seq);
}

TEST_F(PackageHostTest, InjectsEachFaultAsAsked) {
  struct Case {
    const char* name;
    std::string query;  // per-URL fault
    long status;
    CURLcode code;
    std::string body;
    const char* contentRange;  // expected line, or nullptr
  } cases[] = {
      {"cut", "?cut=30", 206, CURLE_PARTIAL_FILE, content_.substr(0, 30), "bytes 0-99/100000"},
      {"404", "?status=404", 404, CURLE_OK, "", nullptr},
      {"surplus", "?surplus=5", 206, CURLE_OK, content_.substr(0, 105), "bytes 0-99/100000"},
      {"lie_total", "?lie_total=12345", 206, CURLE_OK, content_.substr(0, 100), "bytes 0-99/12345"},
      {"lie_start", "?lie_start=50", 206, CURLE_OK, content_.substr(0, 100), "bytes 50-149/100000"},
      {"ignore_range", "?ignore_range=1", 200, CURLE_OK, content_, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = Fetch(server_.Url("/pkg.bin" + c.query), "0-99");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.code, c.code);
    if (c.status != 404) {
      EXPECT_EQ(r.body, c.body);
    }
    if (c.contentRange) {
      EXPECT_NE(r.head.find(std::string("Content-Range: ") + c.contentRange + "\r\n"), std::string::npos) << r.head;
    } else {
      EXPECT_EQ(r.head.find("Content-Range:"), std::string::npos) << r.head;
    }
  }
}

TEST_F(PackageHostTest, PerRequestFaultsMatchTheirRangeAndRunOut) {
  Fault fault;
  fault.status = 500;
  fault.rangeStart = 200;
  // The fault matches only ranges starting at 200 and is used up after two matches, so the 0-99
  // request and the fourth request pass through normally.
  host_->AddFault("/pkg.bin", fault, 2);
  EXPECT_EQ(Fetch(server_.Url("/pkg.bin"), "0-99").status, 206);
  EXPECT_EQ(Fetch(server_.Url("/pkg.bin"), "200-299").status, 500);
  EXPECT_EQ(Fetch(server_.Url("/pkg.bin"), "200-299").status, 500);
  EXPECT_EQ(Fetch(server_.Url("/pkg.bin"), "200-299").status, 206);
  // Record [0] is the unfaulted 0-99 request, so [1] is the first faulted one.
  EXPECT_EQ(server_.RequestsTo("/pkg.bin")[1].Note("fault"), "status=500");
}

TEST_F(PackageHostTest, StallsAndThrottlesInTime) {
  auto start = std::chrono::steady_clock::now();
  // The stall begins after 10 bytes and lasts 400 ms, so the whole fetch cannot finish sooner
  // while the body must still arrive complete.
  Reply stalled = Fetch(server_.Url("/pkg.bin?stall=400&stall_after=10"), "0-99");
  auto stalledMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(stalled.body, content_.substr(0, 100));
  EXPECT_GE(stalledMs.count(), 400);

  start = std::chrono::steady_clock::now();
  Reply throttled = Fetch(server_.Url("/pkg.bin?throttle=200000"), "0-59999");
  auto throttledMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(throttled.body, content_.substr(0, 60000));
  // 60000 bytes at 200000 B/s: the first 10000-byte slice goes at once, the rest is paced,
  // so at least 250 ms, less a millisecond of truncation. Unthrottled it takes about 1 ms.
  EXPECT_GE(throttledMs.count(), 240);
}

TEST_F(PackageHostTest, RedirectChainsAreFollowedAndLoopsNeverEnd) {
  host_->AddRedirect("/a", "/b");
  host_->AddRedirect("/b", "/pkg.bin", 301);
  host_->AddRedirect("/loop1", "/loop2");
  host_->AddRedirect("/loop2", "/loop1");
  Reply chain = Fetch(server_.Url("/a"), "0-9", false, "", true);
  EXPECT_EQ(chain.body, content_.substr(0, 10));
  EXPECT_NE(chain.head.find("Location: " + server_.Url("/b") + "\r\n"), std::string::npos);

  // The two routes redirect to each other endlessly, so only the client's limit of five hops ends
  // it.
  EXPECT_EQ(Fetch(server_.Url("/loop1"), "", false, "", true).code, CURLE_TOO_MANY_REDIRECTS);
}

TEST_F(PackageHostTest, SizeChangesBetweenRunsAreSeenAtOnce) {
  // Replacing the file on the running server must affect the very next request, with no restart.
  host_->SetFile("/pkg.bin", PatternBytes(5000, 9));
  Reply probe = Fetch(server_.Url("/pkg.bin"), "", true);
  EXPECT_NE(probe.head.find("Content-Length: 5000\r\n"), std::string::npos);
}

TEST(TestServerTls, ServesHttpsThatVerifiesAgainstTheTestCa) {
  ServerOptions options;
  options.https = true;
  std::string log = testsupport::MakeTempDir("tls") + "/requests.jsonl";
  options.logPath = log;
  TestServer server(options);
  server.AddRole(std::make_unique<PackageHostRole>()).SetFile("/p", "hello");
  ASSERT_TRUE(server.Start());
  // rfind with position 0 tests only for a prefix, here that the URL names localhost rather than
  // the IP address.
  EXPECT_EQ(server.BaseUrl().rfind("https://localhost:", 0), 0u);
  Reply ok = Fetch(server.Url("/p"), "", false, server.CaBundlePath());
  EXPECT_EQ(ok.code, CURLE_OK);
  EXPECT_EQ(ok.body, "hello");
  // Without the test CA, verification refuses the server.
  EXPECT_EQ(Fetch(server.Url("/p")).code, CURLE_PEER_FAILED_VERIFICATION);
  std::ifstream in(log);
  std::string line;
  // The log file's first line belongs to the first request, the one fetched with the bundle.
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find("\"path\":\"/p\""), std::string::npos) << line;
}

}  // namespace
}  // namespace testserver
