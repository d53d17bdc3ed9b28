// The engine's main paths against servers as the internet runs them: HTTP/2 over TLS (what
// CDNs answer, header names in lower case), and HTTP/1.1 servers that write header names in
// lower case, add a Content-Location, or send kilobytes of headers before Content-Length.
#include <gtest/gtest.h>

#include "download/CDownLoadImpl.h"
#include "download/CDownloadTaskManager.h"
#include "download/CLibcurlTool.h"
#include "download/tests/EngineFixture.h"

namespace download::testing {
namespace {

// 4 MiB. The cases serve 3 × kTask + 1000 bytes and expect that to plan as three tasks, and they
// bound what a resumed download may fetch again in units of it.
constexpr int64_t kTask = 4194304;

// One server variant. `name` becomes the suffix of each test name (see the generator at the end),
// `http2` picks an HTTP/2-over-TLS server, and `style` shapes how HTTP/1.1 heads are written.
struct Transport {
  const char* name;
  bool http2;
  testserver::HeadStyle style;
};

// HeadStyle is brace-initialised in the order the tests read it: lower-case names, a
// Content-Location header, then the count of filler header bytes before Content-Length.
const Transport kTransports[] = {
    {"Http2", true, {}},
    {"Http1", false, {}},
    {"Http1LowerCaseNames", false, {true, false, 0}},
    {"Http1ContentLocation", false, {false, true, 0}},
    {"Http1LongHeads", false, {false, false, 4096}},
};

class TransportTest : public ::testing::TestWithParam<Transport> {
 protected:
  // Each case gets a fresh server with one package-host role. ForgetContentLengths runs here and
  // in TearDown, so no case starts or ends with what another left.
  void SetUp() override {
    ForgetContentLengths();
    testserver::ServerOptions options;
    options.http2 = GetParam().http2;
    server_ = std::make_unique<testserver::TestServer>(options);
    host_ = &server_->AddRole(std::make_unique<testserver::PackageHostRole>());
    host_->SetHeadStyle(GetParam().style);
    ASSERT_TRUE(server_->Start());
    // The HTTP/2 server speaks TLS with its own CA, so the settings file names its bundle under
    // [Network] CaBundle, the key CaBundle() reads first.
    if (GetParam().http2) testsupport::WriteSettingsFile("[Network]\nCaBundle=" + server_->CaBundlePath() + "\n");
    dir_ = testsupport::MakeTempDir("transport");
  }
  void TearDown() override {
    testsupport::RemoveSettingsFile();
    ForgetContentLengths();
  }
  // Puts pattern bytes at `path` with CDN header values the tests later expect reported as FRA and
  // HIT, and returns the bytes for a byte-exact compare.
  std::string Serve(const std::string& path, size_t size, uint32_t seed) {
    std::string content = testserver::PatternBytes(size, seed);
    host_->SetFile(path, content, {"7f1c2e3d4b5a6978-FRA", "HIT", ""});
    return content;
  }
  int64_t BytesServed(const std::string& path) const { return testing::BytesServed(*server_, path); }

  core::testing::RecordingReporter reporter_;
  core::testing::LogCapture log_;
  std::unique_ptr<testserver::TestServer> server_;
  testserver::PackageHostRole* host_ = nullptr;
  std::string dir_;
};

TEST_P(TransportTest, ProbeFindsTheLengthAndCdnHeadersBehindARedirect) {
  Serve("/pkg.exe", 3 * kTask + 1000, 2);
  host_->AddRedirect("/start", "/pkg.exe");
  // The server speaks as this case says it does.
  CLibcurlTool tool;
  ProbeAnswer answer;
  ASSERT_EQ(tool.httpGet(server_->Url("/pkg.exe"), answer), CURLE_OK);
  const std::string& head = answer.heads.loggedText();
  const Transport& t = GetParam();
  // rfind(prefix, 0) == 0 checks that the head text starts with the expected status line.
  EXPECT_EQ(head.rfind(t.http2 ? "HTTP/2 200" : "HTTP/1.1 200", 0), 0u) << head;
  if (t.http2 || t.style.lowerCaseNames) {
    EXPECT_NE(head.find("\ncontent-length: "), std::string::npos) << head;
    EXPECT_NE(head.find("\ncf-cache-status: "), std::string::npos) << head;
  }
  EXPECT_EQ(answer.heads.Find("Content-Location").has_value(), t.style.contentLocation);
  if (t.style.fillerBytes) {
    // loggedText keeps 2000 bytes and 4096 filler bytes come first, so Content-Length must fall
    // outside it; the pattern leaves out the C.
    EXPECT_EQ(head.find("ontent-Length"), std::string::npos) << "within the first 2000 bytes";
  }

  // The task list is built from the redirecting URL, and the first task must name the final one.
  CDownloadTaskManager tasks(server_->Url("/start"), dir_ + "/pkg.exe", dir_ + "/pkg.exe.xml");
  ASSERT_EQ(tasks.generateDownloadTask(0, "Download"), kDownloadSuccess) << tasks.failureText();
  EXPECT_EQ(tasks.ContentLength(), 3 * kTask + 1000);
  EXPECT_EQ(tasks.allTasks().size(), 3u);
  EXPECT_EQ(tasks.allTasks()[0]->RemotePath, server_->Url("/pkg.exe"));
  auto events = reporter_.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "Download/3.CDNStatus/FRA/ HIT"), events.end())
      << ::testing::PrintToString(events);
  EXPECT_EQ(events.back(), "Other/Download/Success/Null/Null/Null/Null");
}

TEST_P(TransportTest, DownloadsManySegmentsByteExactThroughARedirect) {
  const std::string content = Serve("/pkg.exe", 3 * kTask + 1000, 3);
  host_->AddRedirect("/start", "/pkg.exe");
  testserver::Fault cut;  // one broken answer on the way, resumed where it stopped
  cut.method = "GET";
  cut.cut = 300000;
  host_->AddFault("/pkg.exe", cut, 1);
  CDownLoadImpl session;
  session.setWorkerCount(4);
  std::string cdn;
  EXPECT_EQ(session.SuperDownloadFile(server_->Url("/start"), dir_ + "/pkg.exe", cdn), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(dir_ + "/pkg.exe") == content);
  EXPECT_NE(cdn.find("FRA/HIT"), std::string::npos) << cdn;
  // Every GET of the package, the resumed one included, must ask for a range.
  for (const auto& r : server_->RequestsTo("/pkg.exe")) {
    if (r.method == "GET") {
      EXPECT_EQ(r.Header("Range").rfind("bytes=", 0), 0u);
    }
  }
}

TEST_P(TransportTest, AKilledDownloadResumesByteExact) {
  constexpr int64_t kSize = 16 * kMiB;
  const std::string content = Serve("/big.exe", kSize, 5);
  testserver::Fault slow;
  slow.throttle = 2 * kMiB;  // two connections: about 4 s for the whole file
  host_->AddFault("/big.exe", slow);

  // Stops a two-worker download once at least half the file was served; the resume below must then
  // load its tasks from what that run left, as the log check shows.
  FetchAndKill(*server_, "/big.exe", dir_ + "/big.exe", 2, kSize / 2);
  ASSERT_GE(BytesServed("/big.exe"), kSize / 2);

  host_->ClearFaults("/big.exe");
  // Clearing requests makes BytesServed count only the resumed run.
  server_->ClearRequests();
  ForgetContentLengths();
  CDownLoadImpl session;
  session.setWorkerCount(2);
  std::string cdn;
  EXPECT_EQ(session.SuperDownloadFile(server_->Url("/big.exe"), dir_ + "/big.exe", cdn), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(dir_ + "/big.exe") == content);
  EXPECT_TRUE(log_.contains(" Load tasks from file success!"));
  // At most half the file (8 MiB) plus one 4 MiB task per worker may be fetched again.
  EXPECT_LE(BytesServed("/big.exe"), kSize / 2 + 2 * kTask);
}

// Each case is named Servers/TransportTest.<test>/<Transport name>.
INSTANTIATE_TEST_SUITE_P(Servers, TransportTest, ::testing::ValuesIn(kTransports),
                         [](const ::testing::TestParamInfo<Transport>& info) { return info.param.name; });

}  // namespace
}  // namespace download::testing
