/*
 * Tests Transfer against a local test server. The checks cover the text-answer cap, the
 * minimum-speed rule, which schemes may be fetched or followed, certificate checks, refusal of an
 * https-to-http step, and the wording of Describe. Each fixture test runs a server with the
 * bad-answer role and a package host, and calls Begin, ReceiveText and Perform in that order. A
 * settings file written by a test sets its network options and is removed afterwards so it cannot
 * leak into the next test. A final test scans the source tree to show that only http/ makes
 * libcurl handles.
 */
#include "http/Transfer.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstring>

#include "testsupport/Sandbox.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace http {
namespace {

// Answers that never end well: a body that never stops, a body that drips.
class BadAnswersRole : public testserver::Role {
 public:
  std::string Name() const override { return "bad-answers"; }
  void Install(testserver::TestServer& server) override {
    // Writes 16384-byte blocks until the server is stopping or a write fails; returning false ends
    // the chunked stream, so the server can still shut down.
    server.Get("/endless", [&server](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/xml", [&server](size_t, httplib::DataSink& sink) {
        static const std::string block(16384, 'x');
        return !server.stopping() && sink.write(block.data(), block.size());
      });
    });
    // Sends one byte per 200 ms, about 5 bytes a second, until the server stops.
    server.Get("/drip", [&server](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [&server](size_t, httplib::DataSink& sink) {
        return server.SleepUnlessStopping(200) && sink.write("x", 1);
      });
    });
  }
};

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.AddRole(std::make_unique<BadAnswersRole>());
    // AddRole returns a reference to a role the server keeps, so host_ stays valid for as long as
    // server_ lives.
    host_ = &server_.AddRole(std::make_unique<testserver::PackageHostRole>());
    host_->SetFile("/file", "0123456789");
    ASSERT_TRUE(server_.Start());
  }
  // Removes any settings file the test wrote, so [Network] values from one test never reach
  // another.
  void TearDown() override { testsupport::RemoveSettingsFile(); }

  // If Begin fails, for example on a refused scheme, its code is returned and Perform is skipped;
  // ReceiveText is bound first either way.
  CURLcode Get(const std::string& url, std::string* body) {
    CURLcode code = transfer_.Begin(url, Limits{});
    transfer_.ReceiveText(body);
    return code == CURLE_OK ? transfer_.Perform() : code;
  }

  testserver::TestServer server_;
  testserver::PackageHostRole* host_ = nullptr;
  Transfer transfer_;
};

TEST_F(TransferTest, ATextAnswerStopsAtItsCap) {
  std::string body;
  EXPECT_EQ(Get(server_.Url("/endless"), &body), CURLE_WRITE_ERROR);
  EXPECT_EQ(body.size(), kTextAnswerLimit);
  // The description names the cap in bytes.
  EXPECT_EQ(transfer_.Describe(CURLE_WRITE_ERROR), "the answer is longer than 262144 bytes");
  // The same handle serves the next request with nothing left over.
  EXPECT_EQ(Get(server_.Url("/file"), &body), CURLE_OK);
  EXPECT_EQ(body, "0123456789");
  EXPECT_EQ(transfer_.status(), 200);
}

TEST_F(TransferTest, ADrippingServerEndsByTheMinimumSpeedRule) {
  // A 100 bytes/s floor over a 1 s window; /drip's 5 bytes a second falls below it, so libcurl
  // ends the transfer with CURLE_OPERATION_TIMEDOUT.
  testsupport::WriteSettingsFile("[Network]\nMinSpeedBytesPerSecond=100\nMinSpeedWindowSeconds=1\n");
  std::string body;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Get(server_.Url("/drip"), &body), CURLE_OPERATION_TIMEDOUT);
  // Finishing within 10 s shows that the one-second window ended the transfer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(body.empty());  // it did drip
  EXPECT_NE(transfer_.Describe(CURLE_OPERATION_TIMEDOUT).find("too slow"), std::string::npos)
      << transfer_.Describe(CURLE_OPERATION_TIMEDOUT);
}

TEST_F(TransferTest, OnlyHttpAndHttpsAreFetchedOrFollowed) {
  std::filesystem::create_directories(testsupport::SandboxDir() + "/www");
  testsupport::WriteFile(testsupport::SandboxDir() + "/www/secret", "secret");
  struct Case {
    std::string url;
    std::string redirect;  // Location the server answers with, when any
    const char* described;
  } cases[] = {
      {"ftp://127.0.0.1:1/file", "", "only http and https addresses are fetched"},
      {"file://" + testsupport::SandboxDir() + "/www/secret", "", "only http and https addresses are fetched"},
      {"FILE:///etc/passwd", "", "only http and https addresses are fetched"},
      {server_.Url("/to-ftp"), "ftp://127.0.0.1:1/file", "redirect to ftp:// refused"},
      {server_.Url("/to-file"), "file://" + testsupport::SandboxDir() + "/www/secret", "redirect to file:// refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // AddRedirect takes a server-relative path, so the base URL is cut from the front.
    if (!c.redirect.empty()) host_->AddRedirect(c.url.substr(server_.BaseUrl().size()), c.redirect);
    std::string body;
    CURLcode code = Get(c.url, &body);
    // Direct and redirected non-http addresses give the same code; only Describe tells them apart.
    EXPECT_EQ(code, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(transfer_.Describe(code), c.described);
    EXPECT_EQ(body, "");
  }
}

TEST(TransferTls, NoRedirectLeadsFromHttpsToHttpAnywhereInAChain) {
  testserver::TestServer plain;
  auto& plainHost = plain.AddRole(std::make_unique<testserver::PackageHostRole>());
  plainHost.SetFile("/file", "plain");
  ASSERT_TRUE(plain.Start());
  testserver::ServerOptions options;
  options.https = true;
  testserver::TestServer secure(options);
  auto& secureHost = secure.AddRole(std::make_unique<testserver::PackageHostRole>());
  secureHost.SetFile("/file", "secure");
  ASSERT_TRUE(secure.Start());
  // Points the CA bundle at the test server's own CA, so https to it verifies.
  testsupport::WriteSettingsFile("[Network]\nCaBundle=" + secure.CaBundlePath() + "\n");

  secureHost.AddRedirect("/down", plain.Url("/file"));          // https -> http
  plainHost.AddRedirect("/up", secure.Url("/down"));             // http -> https -> http
  plainHost.AddRedirect("/secure", secure.Url("/file"));         // http -> https: fine
  Transfer transfer;
  struct Case {
    std::string url;
    CURLcode code;
    std::string body;
  } cases[] = {
      {secure.Url("/down"), CURLE_UNSUPPORTED_PROTOCOL, ""},
      {plain.Url("/up"), CURLE_ABORTED_BY_CALLBACK, ""},
      {plain.Url("/secure"), CURLE_OK, "secure"},
      {secure.Url("/file"), CURLE_OK, "secure"},
  };
  // A direct https-to-http redirect gives CURLE_UNSUPPORTED_PROTOCOL. The same step reached in the
  // second hop of an http-to-https chain gives CURLE_ABORTED_BY_CALLBACK. Both get the same
  // description.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string body;
    ASSERT_EQ(transfer.Begin(c.url, Limits{}), CURLE_OK);
    transfer.ReceiveText(&body);
    CURLcode code = transfer.Perform();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(body, c.body);
    if (code != CURLE_OK) {
      EXPECT_EQ(transfer.Describe(code), "redirect from https to http refused");
    }
  }
  // The downgrade is refused before any request reaches the plain server.
  EXPECT_TRUE(plain.RequestsTo("/file").empty());  // the plain file was never asked for
  testsupport::RemoveSettingsFile();
}

TEST(TransferTls, VerifiesCertificatesAndTrustsTheOlderDownloadSettingToo) {
  testserver::ServerOptions options;
  options.https = true;
  testserver::TestServer secure(options);
  secure.AddRole(std::make_unique<testserver::PackageHostRole>()).SetFile("/file", "secure");
  ASSERT_TRUE(secure.Start());
  Transfer transfer;
  std::string body;
  // With no settings file, verification fails. A CaBundle under either [Download] or [Network]
  // makes it pass.
  for (const std::string settings : {"", "[Download]\nCaBundle=", "[Network]\nCaBundle="}) {
    SCOPED_TRACE(settings);
    if (settings.empty()) {
      testsupport::RemoveSettingsFile();
    } else {
      testsupport::WriteSettingsFile(settings + secure.CaBundlePath() + "\n");
    }
    ASSERT_EQ(transfer.Begin(secure.Url("/file"), Limits{}), CURLE_OK);
    transfer.ReceiveText(&body);
    CURLcode code = transfer.Perform();
    EXPECT_EQ(code, settings.empty() ? CURLE_PEER_FAILED_VERIFICATION : CURLE_OK);
    if (code != CURLE_OK) {
      EXPECT_NE(transfer.Describe(code).find("certificate"), std::string::npos) << transfer.Describe(code);
    }
  }
  testsupport::RemoveSettingsFile();
}

TEST(TransferDescribe, SaysWhyAConnectionFailed) {
  Transfer transfer;
  // Port 1 on loopback is expected to have no listener, so the connect is refused.
  ASSERT_EQ(transfer.Begin("http://127.0.0.1:1/", Limits{}), CURLE_OK);
  std::string body;
  transfer.ReceiveText(&body);
  CURLcode code = transfer.Perform();
  EXPECT_EQ(code, CURLE_COULDNT_CONNECT);
  EXPECT_EQ(transfer.Describe(code), "connection refused");
  EXPECT_EQ(transfer.Describe(CURLE_OK), "");
}

// Every libcurl handle of the program is made by Transfer, so no request escapes its rules.
TEST(HttpLayer, IsTheOnlyPlaceThatMakesALibcurlHandle) {
  namespace fs = std::filesystem;
  // BRINDLE_SOURCE_DIR is a macro naming the root of the source tree.
  const fs::path root = BRINDLE_SOURCE_DIR;
  // A call, not a mention: the name followed by an opening parenthesis.
  auto makesAHandle = [](const std::string& text) {
    for (const char* name : {"curl_easy_init", "curl_easy_duphandle"}) {
      // Each occurrence is checked; spaces and tabs after the name are skipped, and only an
      // opening parenthesis counts as a call.
      for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        size_t next = text.find_first_not_of(" \t", at + std::strlen(name));
        if (next != std::string::npos && text[next] == '(') return true;
      }
    }
    return false;
  };
  std::vector<std::string> offenders;
  size_t scanned = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = fs::relative(it->path(), root);
    const std::string top = rel.begin()->string();
    // Top-level directories whose names start with "build" or a dot are not descended into.
    if (it->is_directory() && (top.rfind("build", 0) == 0 || top[0] == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".cc" && ext != ".c")) continue;
    ++scanned;
    // Files under http/ count as scanned but are not checked.
    if (top == "http") continue;
    std::ifstream in(it->path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (makesAHandle(text)) offenders.push_back(rel.string());
  }
  // Over 100 files must be scanned, so a wrong root that finds nothing cannot pass with an empty
  // list.
  EXPECT_GT(scanned, 100u);
  EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

}  // namespace
}  // namespace http
