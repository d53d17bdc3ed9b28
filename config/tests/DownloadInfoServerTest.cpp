// The download-information request against the configuration-server role of the test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "config/Configure.h"
#include "config/DownloadInfoThread.h"
#include "core/OsInfo.h"
#include "core/testing/LogCapture.h"
#include "core/testing/RecordingReporter.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"
#include "tools/testserver/ConfigServerRole.h"
#include "util/Strings.h"

namespace config {
namespace {

using testserver::ConfigServerRole;
using testserver::DownloaderDocument;

// Reports Windows with a chosen major and minor version and leaves every other platform call to
// the current platform. This lets the older-Windows branch be driven on any machine.
class FakeWindows : public platform::PlatformWrapper {
 public:
  FakeWindows(uint32_t major, uint32_t minor)
      : PlatformWrapper(&platform::Platform::Current()), major_(major), minor_(minor) {}
  platform::OsFacts GetOsFacts() override {
    platform::OsFacts facts;
    facts.windows = true;
    facts.major = major_;
    facts.minor = minor_;
    return facts;
  }

 private:
  uint32_t major_, minor_;
};

// Each test gets a plain-http test server whose configuration role answers a fixed Downloader
// document. Settings with TestEnv=1 point ServerHost at that server. The recording reporter and
// log capture collect the events and log lines the request emits.
class DownloadInfoServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    role_ = &server_.AddRole(std::make_unique<ConfigServerRole>());
    role_->SetAnswer({{"Software_name", "Brindle"}, {"Software_version", "2.0.0.1"},
                      {"Download_url", "https://downloads.example.com/Brindle_2.0.0.1.exe"}, {"Md5", "a1"}});
    ASSERT_TRUE(server_.Start());
    hostPort_ = "127.0.0.1:" + std::to_string(server_.Port());
    WriteSettings(true, hostPort_, "");
  }
  void TearDown() override { testsupport::RemoveSettingsFile(); }

  // The extra text follows ServerHost inside the Configuration section, so it can add keys there
  // or open further sections.
  void WriteSettings(bool testEnv, const std::string& host, const std::string& extra) {
    testsupport::WriteSettingsFile(std::string("[Settings]\nTestEnv=") + (testEnv ? "1" : "0") +
                                   "\n[Configuration]\nServerHost=" + host + "\n" + extra);
  }
  // The request log line ends with the OS name and version from GetOsVersionName, so the expected
  // line is built the same way to match on any host.
  std::string OsLogSuffix() {
    float version = 0;
    std::string name = core::GetOsVersionName(&version);
    std::ostringstream out;
    out << ", " << name << ", " << version;
    return out.str();
  }

  testserver::TestServer server_;
  ConfigServerRole* role_ = nullptr;
  std::string hostPort_;
  core::testing::RecordingReporter reporter_;
  core::testing::LogCapture log_;
};

// A return of 1 and the request URL show the test-environment path. The log line carries tag test,
// result 0 and the received length, which equals the document the role serves.
TEST_F(DownloadInfoServerTest, TestEnvironmentAsksTheGlobalHostOverPlainHttp) {
  CConfigure configure(683, 1033, 622);
  EXPECT_EQ(configure.getDownloadInfoXml(true), 1);
  EXPECT_EQ(configure.getRequestUrl(),
            "http://" + hostPort_ + "/queryDownloader?LanguageId=1033&SoftWareID=683&SiteID=622");
  auto asked = server_.RequestsTo(ConfigServerRole::kPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].query, "LanguageId=1033&SoftWareID=683&SiteID=622");

  const std::string body = DownloaderDocument({{"Software_name", "Brindle"}, {"Software_version", "2.0.0.1"},
                                               {"Download_url", "https://downloads.example.com/Brindle_2.0.0.1.exe"},
                                               {"Md5", "a1"}});
  EXPECT_EQ(log_.startingWith(" GetCbsInfo New interface("),
            std::vector<std::string>{" GetCbsInfo New interface(test): 0, " + std::to_string(body.size()) + OsLogSuffix()});
  // Passing true makes the request report a synchronous timing event; the async case below, which
  // passes false, reports AsyncGetCbsTime instead.
  EXPECT_EQ(reporter_.events(), std::vector<std::string>{"Other/SyncGetCbsTime/0"});
  EXPECT_EQ(configure.loadState, 1);  // nothing is parsed by the request itself

  // Parsing is a separate step that fills the fields and the candidate URL list from the stored
  // answer.
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  EXPECT_EQ(configure.Software_version, "2.0.0.1");
  EXPECT_EQ(configure.candidateUrls, std::vector<std::string>{"https://downloads.example.com/Brindle_2.0.0.1.exe"});
}

// Here TestEnv is 0, so the site id picks the host, and the connection uses https. The CaBundle
// setting makes the client accept the test server's certificate.
TEST_F(DownloadInfoServerTest, SiteIdChoosesTheHostOutsideTheTestEnvironment) {
  testserver::ServerOptions options;
  options.https = true;
  testserver::TestServer tls(options);
  auto& role = tls.AddRole(std::make_unique<ConfigServerRole>());
  role.SetAnswer({{"Software_version", "2.0.0.1"}});
  ASSERT_TRUE(tls.Start());
  const std::string port = std::to_string(tls.Port());
  // The two hosts are two names of the same loopback server, so the URL shows which was asked.
  WriteSettings(false, "127.0.0.1:" + port,
                "ServerHostChina=localhost:" + port + "\n[Download]\nCaBundle=" + tls.CaBundlePath() + "\n");
  struct Case {
    int siteId;
    std::string url;
    const char* tag;
  } cases[] = {{93, "https://localhost:" + port + "/queryDownloader?LanguageId=2052&SoftWareID=683&SiteID=93", "cn"},
               {92, "https://127.0.0.1:" + port + "/queryDownloader?LanguageId=2052&SoftWareID=683&SiteID=92", "com"}};
  for (const auto& c : cases) {
    CConfigure configure(683, 2052, c.siteId);
    configure.getDownloadInfoXml(false);
    EXPECT_EQ(configure.getRequestUrl(), c.url);
    EXPECT_EQ(log_.startingWith(std::string(" GetCbsInfo New interface(") + c.tag + "): 0, ").size(), 1u);
    ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
    EXPECT_EQ(configure.Software_version, "2.0.0.1");
  }
  auto asked = tls.RequestsTo(ConfigServerRole::kPath);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Header("Host"), "localhost:" + port);
  EXPECT_EQ(asked[1].Header("Host"), "127.0.0.1:" + port);
  EXPECT_EQ(reporter_.events(), (std::vector<std::string>{"Other/AsyncGetCbsTime/0", "Other/AsyncGetCbsTime/0"}));
}

// The settings give no CaBundle here, so the TLS connection fails. The stored answer stays empty
// and the log shows result 60 with 0 bytes under tag com.
TEST_F(DownloadInfoServerTest, UntrustedServerGivesNoAnswer) {
  testserver::ServerOptions options;
  options.https = true;
  testserver::TestServer tls(options);
  tls.AddRole(std::make_unique<ConfigServerRole>());
  ASSERT_TRUE(tls.Start());
  WriteSettings(false, "127.0.0.1:" + std::to_string(tls.Port()), "");  // the test CA is not trusted
  CConfigure configure(683, 1033, 622);
  configure.getDownloadInfoXml(true);
  EXPECT_EQ(configure.answerXml(), "");
  EXPECT_EQ(log_.startingWith(" GetCbsInfo New interface(com): 60, 0").size(), 1u);
}

// Windows 6.3 and 6.1 count as older and add package_type=5, while 10.0 does not.
TEST_F(DownloadInfoServerTest, OlderWindowsAsksForTheOlderPackageType) {
  struct Case {
    uint32_t major, minor;
    const char* queryEnd;
  } cases[] = {{6, 3, "SiteID=622&package_type=5"}, {6, 1, "SiteID=622&package_type=5"}, {10, 0, "SiteID=622"}};
  for (const auto& c : cases) {
    FakeWindows windows(c.major, c.minor);
    platform::ScopedPlatform scoped(&windows);
    // The fixture's server is shared across cases, so clearing its request log lets each case find
    // exactly one query.
    server_.ClearRequests();
    CConfigure configure(683, 1033, 622);
    configure.getDownloadInfoXml(true);
    auto asked = server_.RequestsTo(ConfigServerRole::kPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(util::EndsWith(asked[0].query, c.queryEnd)) << asked[0].query;
    // The query ends right after the site id exactly when the major version is 10 or more.
    EXPECT_TRUE(util::EndsWith(asked[0].query, "&SiteID=622") == (c.major >= 10)) << asked[0].query;
  }
}

// The stored answer is replaced only when a complete Downloader element is cut from the body.
// Without one, the previous answer remains and still parses. An element that is cut but is not
// well-formed XML is stored, and then parsing returns 0.
TEST_F(DownloadInfoServerTest, OnlyAWholeDownloaderElementReplacesTheStoredAnswer) {
  const std::string previous = "<Downloader><Md5>previous</Md5></Downloader>";
  struct Case {
    std::string body;
    std::string stored;  // empty: the previous answer stays
    int parsed;
  } cases[] = {
      {"<html><body>Downloader: <Downloader><Md5>new</Md5></Downloader></body></html>\n",
       "<Downloader><Md5>new</Md5></Downloader>", 1},
      {"<Downloader><Md5>new</Md5>", "", 1},                    // no closing tag: previous answer
      {"Service Unavailable", "", 1},                           // no element at all
      {"<Downloader><Md5>new</Downloader>", "<Downloader><Md5>new</Downloader>", 0},  // cut, but not XML
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    role_->SetBody(c.body);
    CConfigure configure(683, 1033, 622);
    configure.setAnswerXml(previous);
    configure.getDownloadInfoXml(true);
    EXPECT_EQ(configure.answerXml(), c.stored.empty() ? previous : c.stored);
    EXPECT_EQ(configure.parseDownloadInfoXml(), c.parsed);
    // The Md5 shows which answer was parsed: the kept previous one or the newly cut one.
    if (c.parsed) {
      EXPECT_EQ(configure.Md5, c.stored.empty() ? "previous" : "new");
    }
  }
}

// A name under the reserved .invalid domain never resolves. The previous answer is kept, the log
// shows result 6 with 0 bytes, and flow error DL003 is reported before the timing event.
TEST_F(DownloadInfoServerTest, UnresolvedHostIsReportedAndKeepsThePreviousAnswer) {
  WriteSettings(true, "config.invalid", "");
  CConfigure configure(683, 1033, 622);
  configure.setAnswerXml("<Downloader/>");
  configure.getDownloadInfoXml(true);
  EXPECT_EQ(configure.answerXml(), "<Downloader/>");
  EXPECT_EQ(log_.startingWith(" GetCbsInfo New interface("),
            std::vector<std::string>{" GetCbsInfo New interface(test): 6, 0" + OsLogSuffix()});
  EXPECT_EQ(reporter_.events(), (std::vector<std::string>{"Other/FlowError/DL003", "Other/SyncGetCbsTime/0"}));
}

// The 400 ms limit ends a 20 s stall well within the 5 s bound. The answer stays empty, so parsing
// fails, and flow error DL002 is reported.
TEST_F(DownloadInfoServerTest, SilentServerIsGivenUpAfterTheTimeLimit) {
  WriteSettings(true, hostPort_, "RequestTimeoutMs=400\n");
  role_->SetStallMs(20000);
  CConfigure configure(683, 1033, 622);
  auto start = std::chrono::steady_clock::now();
  configure.getDownloadInfoXml(true);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  EXPECT_EQ(configure.answerXml(), "");
  EXPECT_EQ(configure.parseDownloadInfoXml(), 0);
  EXPECT_EQ(log_.startingWith(" GetCbsInfo New interface(test): 28, 0").size(), 1u);
  EXPECT_EQ(reporter_.events(), (std::vector<std::string>{"Other/FlowError/DL002", "Other/SyncGetCbsTime/0"}));
}

// The endless body is cut off at 262144 bytes, and the previous answer survives.
TEST_F(DownloadInfoServerTest, AnEndlessAnswerEndsAtTheCapAndKeepsThePreviousAnswer) {
  role_->SetEndless(true);
  CConfigure configure(683, 1033, 622);
  configure.setAnswerXml("<Downloader/>");
  configure.getDownloadInfoXml(true);
  EXPECT_EQ(configure.answerXml(), "<Downloader/>");
  // The write error of a text answer past its cap, with the capped length received.
  EXPECT_EQ(log_.startingWith(" GetCbsInfo New interface("),
            std::vector<std::string>{" GetCbsInfo New interface(test): 23, 262144" + OsLogSuffix()});
}

// A background fetch applies its answer and sets loadState to 2. If the abandon flag is raised
// while its query is still unanswered, it drops that answer and logs the abandonment.
TEST_F(DownloadInfoServerTest, BackgroundAnswerIsAppliedUnlessTheInstallThreadTookOver) {
  // Not abandoned: the background thread applies its answer.
  {
    CConfigure configure(683, 1033, 622);
    AbandonFlag abandon;
    EXPECT_EQ(AsyncGetCbsInfoThreadFunc(configure, abandon), 0u);
    EXPECT_EQ(configure.loadState, 2);
    EXPECT_EQ(configure.Software_version, "2.0.0.1");
    EXPECT_FALSE(log_.contains(" GetDownloaderInfo(Async) abandon"));
  }
  // The user presses Install while the background answer is still on its way.
  role_->SetStallMs(1500);
  CConfigure configure(683, 1033, 622);
  AbandonFlag abandon;
  std::thread background([&] { AsyncGetCbsInfoThreadFunc(configure, abandon); });
  // Two queries are awaited because the first block already sent one to the same role.
  ASSERT_TRUE(role_->WaitForQueries(2, 5000));  // the background query is being answered
  // The background query is already stalled, so the new answer and zero stall serve only the
  // foreground request that follows.
  role_->SetStallMs(0);
  role_->SetAnswer({{"Software_version", "3.0.0.0"}});
  abandon.Raise();
  configure.getDownloadInfoXml(true);
  ASSERT_EQ(configure.parseDownloadInfoXml(), 1);
  background.join();

  EXPECT_TRUE(log_.contains(" GetDownloaderInfo(Async) abandon"));
  EXPECT_EQ(configure.Software_version, "3.0.0.0");  // the late answer was not applied
  // The foreground answer has no download URL, so an empty list confirms that the background
  // answer's URL was never merged in.
  EXPECT_EQ(configure.candidateUrls, std::vector<std::string>{});
  auto events = reporter_.events();
  // Only the abandoned background run reports the async event with 1; the foreground run reports
  // its synchronous event with 0.
  EXPECT_EQ(std::count(events.begin(), events.end(), "Other/AsyncGetCbsTime/1"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Other/SyncGetCbsTime/0"), 1);
}

}  // namespace
}  // namespace config
