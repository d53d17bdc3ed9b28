// The whole install against the test server: the configuration answer, the download of a
// real signed package over loopback HTTP, the checks, the silent install into the sandbox,
// the finish message and the started product; reports as the collectors received them.
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/ProgramLog.h"
#include "install/EngineTransfer.h"
#include "install/tests/FlowFixture.h"
#include "install/tests/SignedPackages.h"
#include "install/tests/WithoutZombies.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "platform/PlatformWrapper.h"
#include "telemetry/SingleUserLog.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/WaitUntil.h"
#include "tools/testserver/CollectorRoles.h"
#include "tools/testserver/InstallerParties.h"
#include "tools/testserver/ConfigServerRole.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace install::testing {
namespace {

namespace fs = std::filesystem;
using Posted = HeadlessInstallWindow::Posted;
using testserver::QueryValue;

// The package's path on the loopback package host. SetUp hands its full URL to the telemetry
// context, and Serve uses it whenever a test names no other path.
constexpr const char* kPackagePath = "/pkg/Brindle_setup.exe";

// Each test gets its own loopback server carrying the configuration and package roles, a settings
// file that points every collector at that server, a temporary install root and a marker path.
// Install here replaces the scripted transfer FlowFixture builds with engine_, so real downloads
// and checks run.
class EndToEndTest : public FlowFixture {
 protected:
  void SetUp() override {
    // Roles have to be added before Start. Afterwards configServer_ and host_ let Serve and the
    // tests change the answer and the served files while the server runs.
    const testserver::InstallerParties parties = testserver::AddInstallerParties(server_);
    configServer_ = &parties.config;
    host_ = &parties.packages;
    ASSERT_TRUE(server_.Start());
    // The configuration host is this same server, so the configuration request made during Install
    // reaches configServer_.
    WriteSettings("127.0.0.1:" + std::to_string(server_.Port()));
    installRoot_ = testsupport::MakeTempDir("programs");
    // marker_ is a file path inside a fresh folder, not a folder itself. Tests that expect the
    // product to start pass it through BRINDLE_PRODUCT_MARKER and check whether the file appears.
    marker_ = testsupport::MakeTempDir("marker") + "/started";
    telemetry::CSingleUserLog::Options options;
    options.modulePath = "/opt/brindle/Brindle_Setup_ab12.exe";
    // Reports queued through this log are drained in Install by WaitThreadForExit, before any test
    // reads the server's records.
    telemetry_ = std::make_unique<telemetry::CSingleUserLog>(options);
    telemetry_->SetContext(622, false, 42, "2.0.0.1", "Brindle", server_.Url(kPackagePath),
                           testsupport::MakeTempDir("work"));
  }
  void TearDown() override {
    // telemetry_ is released before the settings file that WriteSettings wrote is removed.
    telemetry_.reset();
    testsupport::RemoveSettingsFile();
  }

  // `more` is placed before the [Settings] section. Every telemetry URL is the base URL of
  // server_, so GA4 hits land on /g/collect and funnel envelopes on /collect of the server that
  // FlowErrors, Ga4Steps and FunnelSteps read. The trust settings of SignedPackages are appended
  // last.
  void WriteSettings(const std::string& configHost, const std::string& more = "") {
    const std::string base = server_.BaseUrl();
    testsupport::WriteSettingsFile(more + "[Settings]\nTestEnv=1\n[Configuration]\nServerHost=" + configHost +
                                   "\n[Telemetry]\nCollectorUrl=" + base + "\nTestCollectorUrl=" + base +
                                   "\nGa4Url=" + base + "\nAlertServiceUrl=" + base + "\nLogUploadUrl=" + base +
                                   "\nGa4MeasurementId=G-TEST123456\n" + SignedPackages::Get().TrustSettings());
  }

  // Serves `package` at `path` and answers the configuration request with it (and `md5`), at
  // `url` when given (a query, user information), else at the plain URL of the path.
  void Serve(const std::string& package, const std::string& md5, const std::string& path = kPackagePath,
             const std::string& url = "") {
    host_->SetFile(path, package);
    // A custom url lets the answer point at a URL with a query or with user information, while the
    // file itself is served at `path`.
    const std::string served = url.empty() ? server_.Url(path) : url;
    // Filesize is the package's byte count. Md5 is whatever the caller passes, so a test can name
    // a digest the package does not have.
    configServer_->SetAnswer({{"Software_name", "Brindle"},
                              {"Software_version", "2.0.0.1"},
                              {"Download_url", served},
                              {"Extra_download_url", served},
                              {"Md5", md5},
                              {"Filesize", std::to_string(package.size())},
                              {"Process_name", "Brindle.exe"}});
  }

  // Presses Install and waits for the attempt and its thread to end.
  void Install(const std::map<std::string, std::string>& labels = {}) {
    // MakeFlow builds a flow on the scripted transfer. The next lines replace flow_ with one on
    // engine_, and SetFlow rebinds the window to that new flow.
    MakeFlow(labels, installRoot_);
    configure_.loadFromLabels(*labels_, false);  // what the window's initialisation takes from its labels
    flow_ = std::make_unique<InstallFlow>(*window_, configure_, abandon_, *labels_, engine_, InstallFlowOptions{});
    window_->SetFlow(flow_.get());
    // A return of 0 means the attempt started on its own thread. The test first waits up to 120000
    // ms for the window to see the attempt end, then the same time for the thread.
    ASSERT_EQ(flow_->BeginInstallTask(), 0);
    ASSERT_TRUE(window_->WaitForAttemptEnd(120000));
    ASSERT_TRUE(flow_->WaitForInstallThread(120000));
    // Every queued report out before the test reads the collectors' records.
    telemetry_->WaitThreadForExit(60000);
  }

  // Labels of the GA4 hits whose action is FlowError, in arrival order, for example {"DL014"}.
  std::vector<std::string> FlowErrors() const {
    std::vector<std::string> out;
    for (const auto& hit : server_.RequestsTo("/g/collect"))
      if (QueryValue(hit.query, "ep.qz_action") == "FlowError") out.push_back(QueryValue(hit.query, "ep.qz_label"));
    return out;
  }
  // The GA4 funnel steps of category "Download", in the order the collector got them.
  std::vector<std::string> Ga4Steps(bool includeWaited) const {
    std::vector<std::string> out;
    // 3.CDNStatus is always dropped. 9.StartWindow is dropped only when includeWaited is false, so
    // a test can compare the fixed order without it and count it separately.
    for (const auto& hit : server_.RequestsTo("/g/collect")) {
      const std::string action = QueryValue(hit.query, "ep.qz_action");
      if (QueryValue(hit.query, "ep.qz_category") != "Download" || action == "3.CDNStatus") continue;
      if (!includeWaited && action == "9.StartWindow") continue;
      out.push_back(action);
    }
    return out;
  }
  // "core function/action/step" of each core-function funnel envelope, in order.
  std::vector<std::string> FunnelSteps() const {
    std::vector<std::string> out;
    for (const auto& r : server_.RequestsTo("/collect")) {
      Json::Value root;
      // A body that does not parse leaves root null, and its envelope is then skipped because it
      // has no func_step.
      Json::Reader().parse(r.body, root);
      const Json::Value& a = root["actions"];
      // FlowError envelopes are left out, so error reports do not mix into the step order. An
      // entry reads, for example, "Md5Check/Md5CheckStart/1".
      if (!a.isMember("func_step") || a["core_func_name"].asString() == "FlowError") continue;
      out.push_back(a["core_func_name"].asString() + "/" + a["event_action"].asString() + "/" +
                    std::to_string(a["func_step"].asInt()));
    }
    return out;
  }
  std::string DefaultConfigPair() const {
    for (const auto& r : server_.RequestsTo("/collect")) {
      Json::Value root;
      Json::Reader().parse(r.body, root);
      if (root["actions"]["event_action"].asString() == "DownloadConfigReady")
        return root["actions"]["default_config"].asString();
    }
    return "<none>";
  }
  std::string Installed() const { return installRoot_ + "/Brindle/Brindle.exe"; }
  // Expectations shared by the refused-package tests: checking started then signature failed,
  // DL014 as the only flow error, no installed file, no install command line in the log and no
  // marker file.
  void ExpectRefusedUnrun() {
    EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgCheckingStarted, 0}, {kMsgSignatureFailed, 0}}));
    EXPECT_EQ(FlowErrors(), std::vector<std::string>{"DL014"});
    EXPECT_FALSE(fs::exists(Installed()));
    EXPECT_EQ(log_.startingWith(" [Start Install CmdLine]: ").size(), 0u);
    EXPECT_FALSE(platform::Platform::Current().FileExists(marker_));
  }

  // Members are built in declaration order, so withoutZombies_ exists before scopedPlatform_ takes
  // its address, and it is destroyed after it.
  WithoutZombies withoutZombies_;
  platform::ScopedPlatform scopedPlatform_{&withoutZombies_};
  testserver::TestServer server_;
  testserver::ConfigServerRole* configServer_ = nullptr;
  testserver::PackageHostRole* host_ = nullptr;
  EngineTransfer engine_;
  std::unique_ptr<telemetry::CSingleUserLog> telemetry_;
  std::string installRoot_, marker_;
  // Set for the fixture's whole life, so every test runs with this variable.
  testsupport::ScopedEnv noWindow_{"BRINDLE_PRODUCT_NO_WINDOW", "1"};
};

TEST_F(EndToEndTest, HappyPathInstallsAndStartsTheProduct) {
  // The product started by the flow is expected to create marker_. The wait allows up to ten
  // seconds, because the file may appear after Install has returned.
  testsupport::ScopedEnv marker("BRINDLE_PRODUCT_MARKER", marker_.c_str());
  const std::string package = SignedPackages::Get().SignedProduct();
  Serve(package, Md5Hex(package));
  Install({{"NeedStart_flag", "1"}});

  EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallFinished}));
  ASSERT_TRUE(fs::exists(Installed()));
  EXPECT_TRUE(testsupport::WaitForFile(marker_, std::chrono::seconds(10))) << "the product was not started";
  EXPECT_TRUE(FlowErrors().empty());
  // Exactly one configuration request: the answer is fetched once per attempt.
  EXPECT_EQ(server_.RequestsTo(testserver::ConfigServerRole::kPath).size(), 1u);

  EXPECT_EQ(Ga4Steps(false), (std::vector<std::string>{"3.Downloading...", "Md5CheckStart", "Md5CheckFinsh",
                                                       "4.InstallStart", "5.ProgramInstall", "6.ProgramFinsh",
                                                       "7.ProgramLaunch"}));
  const auto all = Ga4Steps(true);
  // 9.StartWindow is left out of the ordered list above and must arrive exactly once.
  EXPECT_EQ(std::count(all.begin(), all.end(), "9.StartWindow"), 1);
  EXPECT_EQ(FunnelSteps(),
            (std::vector<std::string>{
                "Downloading/Downloading/2", "Downloading/DownFinsh/3", "Downloading/CoreFuncEnd/0",
                "Md5Check/CoreFuncStart/0", "Md5Check/Md5CheckStart/1", "Md5Check/Md5CheckFinsh/2",
                "Md5Check/CoreFuncEnd/0", "Installing/CoreFuncStart/0", "Installing/ProgramInstall/1",
                "Installing/ProgramFinsh/2", "Installing/CoreFuncEnd/0", "Starting/CoreFuncStart/0",
                "Starting/ProgramLaunch/1", "Starting/StartWindow/2", "Starting/CoreFuncEnd/0"}));
  // "0" marks a configuration taken from the server answer.
  EXPECT_EQ(DefaultConfigPair(), "0");
}

TEST_F(EndToEndTest, AnInstallerUrlIsKnownByItsPathInAnyCase) {
  const std::string package = SignedPackages::Get().SignedProduct();
  struct Case {
    const char* path;
    const char* query;  // a CDN token
  };
  // A mixed-case name with a query token, and an all-uppercase name with an .EXE suffix and no
  // query.
  const Case cases[] = {{"/pkg/BrindleSetup.exe", "?v=2"}, {"/pkg/BRINDLESETUP.EXE", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + c.query);
    // The same URL is served by Serve and passed as the Extra_download_url label.
    const std::string url = server_.Url(c.path) + c.query;
    Serve(package, Md5Hex(package), c.path, url);
    // Each case starts from an empty product folder, so the existence check proves this case's
    // install.
    fs::remove_all(installRoot_ + "/Brindle");
    Install({{"Extra_download_url", url}});
    EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallFinished}));
    EXPECT_TRUE(fs::exists(Installed()));
    const std::string local = flow_->getPackageFiles().package;
    // The local file must keep an .exe suffix and contain no '?', so the query is not carried into
    // the saved file name.
    EXPECT_EQ(local.substr(local.size() - 4), ".exe") << local;
    EXPECT_EQ(local.find('?'), std::string::npos) << local;
  }
  EXPECT_TRUE(FlowErrors().empty());
}

TEST_F(EndToEndTest, AFailedSetupIsReportedWithItsExitCodeAndNoCredentialsAnywhere) {
  const std::string logFile = testsupport::MakeTempDir("log") + "/Brindle_setup_1.log";
  // The program log goes to logFile so it can be searched for masked and unmasked credentials.
  ASSERT_TRUE(core::ConfigureProgramLog(logFile));
  testsupport::ScopedEnv marker("BRINDLE_PRODUCT_MARKER", marker_.c_str());
  // In the test environment reports go over HTTPS to the configuration host: here a TLS
  // server with the alert service alone, so the configuration comes from the labels.
  testserver::ServerOptions tls;
  tls.https = true;
  testserver::TestServer alerts(tls);
  alerts.AddRole(std::make_unique<testserver::AlertServiceRole>());
  ASSERT_TRUE(alerts.Start());
  // The CA bundle is written before [Settings] so the flow accepts the TLS test server's
  // certificate.
  WriteSettings("localhost:" + std::to_string(alerts.Port()), "[Network]\nCaBundle=" + alerts.CaBundlePath() + "\n");
  const std::string package = SignedPackages::Get().SignedDamagedProduct();
  // Only the file is set, with no configuration answer: the URLs come from the labels below.
  host_->SetFile(kPackagePath, package);
  const std::string base = server_.BaseUrl();
  const std::string withCredentials = "http://user:secret@" + base.substr(base.find("://") + 3) + kPackagePath;
  Install({{"NeedStart_flag", "1"}, {"Download_url", withCredentials}, {"Extra_download_url", withCredentials}});
  // The log is flushed before it is read, and console logging is restored afterwards.
  el::Loggers::getLogger("default")->flush();
  logging::ConfigureConsoleLog();

  EXPECT_EQ(window_->messages(),
            (std::vector<Posted>{{kMsgCheckingStarted, 0}, {kMsgInstallStarted, 0}, {kMsgInstallFailed, 4}}));
  EXPECT_EQ(FlowErrors(), std::vector<std::string>{"DL032"});
  const auto reports = alerts.RequestsTo("/api/exception/send");
  ASSERT_EQ(reports.size(), 1u);
  const std::string& body = reports[0].body;
  EXPECT_NE(body.find("&exception_code=Setup_Exit_Code_4&other="), std::string::npos) << body;
  // Three '&' means exactly four form fields in the alert body.
  EXPECT_EQ(std::count(body.begin(), body.end(), '&'), 3) << body;
  EXPECT_NE(body.find("%2F%2F***%40127.0.0.1"), std::string::npos) << "the masked URL: " << body;
  const std::string log = testsupport::ReadFile(logFile);
  EXPECT_NE(log.find(" UrlUsed: http://***@127.0.0.1"), std::string::npos);
  for (const std::string* text : {&body, &log}) EXPECT_EQ(text->find("secret"), std::string::npos);
  EXPECT_FALSE(fs::exists(Installed()));
  EXPECT_FALSE(flow_->launched());
  EXPECT_FALSE(fs::exists(marker_));
}

TEST_F(EndToEndTest, ATamperedPackageIsNeverExecuted) {
  std::string tampered = SignedPackages::Get().SignedProduct();
  // One bit of the middle byte is flipped, and the digest is computed over the tampered bytes. The
  // MD5 check therefore passes, and only the signature check can refuse the file.
  tampered[tampered.size() / 2] ^= 0x20;
  Serve(tampered, Md5Hex(tampered));
  Install();
  ExpectRefusedUnrun();
}

TEST_F(EndToEndTest, AnUnsignedPackageIsNeverExecuted) {
  const std::string package = SignedPackages::Get().UnsignedProduct();
  Serve(package, Md5Hex(package));
  Install();
  ExpectRefusedUnrun();
}

TEST_F(EndToEndTest, AWrongDigestIsReportedAndTheSignedPackageInstalled) {
  const std::string package = SignedPackages::Get().SignedProduct();
  // The digest belongs to other bytes. The mismatch is reported as DL013 with one error report,
  // yet the validly signed package is still installed.
  Serve(package, Md5Hex("not this package"));
  Install();
  EXPECT_EQ(FlowErrors(), std::vector<std::string>{"DL013"});
  EXPECT_EQ(log_.startingWith(" Send error report2, response is ").size(), 1u);
  EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallFinished}));
  EXPECT_TRUE(fs::exists(Installed()));
}

TEST_F(EndToEndTest, APackageOutlivingInstallTimeoutFails) {
  // The script sleeps 6 seconds, far beyond the InstallTimeout of 1 set below, so the install is
  // cut off with DL016.
  const std::string slow = SignedPackages::Get().SignedScript("#!/bin/sh\nsleep 6\nexit 0\n");
  Serve(slow, Md5Hex(slow));
  Install({{"InstallTimeout", "1"}});
  EXPECT_EQ(FlowErrors(), std::vector<std::string>{"DL016"});
  EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallTimedOut}));
}

TEST_F(EndToEndTest, NoUsableUrl) {
  // The answer names only hosts the test server does not serve, and gives no Md5 or Filesize. The
  // flow gives up before any download, with DL023.
  configServer_->SetAnswer({{"Software_name", "Brindle"},
                            {"Download_url", "http://cdn.example.com/Brindle_setup.exe"},
                            {"Extra_download_url", "http://dl.example.com/Brindle_setup.exe"}});
  Install();
  EXPECT_EQ(FlowErrors(), std::vector<std::string>{"DL023"});
  EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgDownloadFailed, kNoUsableUrl}}));
  EXPECT_EQ(configure_.loadState, 1);
}

TEST_F(EndToEndTest, FourFailedDownloads) {
  const std::string package = SignedPackages::Get().SignedProduct();
  Serve(package, Md5Hex(package));
  // With the file removed, every download request gets a 404.
  host_->RemoveFile(kPackagePath);  // every request answers 404: the size is never known
  Install();
  // Each attempt reports its code (the engine adds codes of its own between them).
  const auto errors = FlowErrors();
  // Exactly four DL012 reports, one per attempt, and a single DownErrorCode carrying the final
  // code 6.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "DL012"), 4) << ::testing::PrintToString(errors);
  EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgDownloadFailed, 6}}));
  std::vector<std::string> downErrorCodes;
  for (const auto& hit : server_.RequestsTo("/g/collect"))
    if (QueryValue(hit.query, "ep.qz_action") == "DownErrorCode") downErrorCodes.push_back(QueryValue(hit.query, "ep.qz_label"));
  EXPECT_EQ(downErrorCodes, std::vector<std::string>{"error_6"});
  EXPECT_EQ(log_.startingWith(" The Retry Frequency is: ").size(), 4u);
}

TEST_F(EndToEndTest, EmbeddedConfigurationWhenTheServerIsUnreachable) {
  const std::string package = SignedPackages::Get().SignedProduct();
  host_->SetFile(kPackagePath, package);
  // Port 9 on loopback is used so the configuration request fails and the flow falls back to the
  // labels' URLs below.
  WriteSettings("127.0.0.1:9");
  Install({{"Download_url", server_.Url(kPackagePath)}, {"Extra_download_url", server_.Url(kPackagePath)}});
  EXPECT_TRUE(log_.contains(" Configure Load From File, clearAppData Before Download! "));
  EXPECT_EQ(DefaultConfigPair(), "1");
  EXPECT_TRUE(FlowErrors().empty());
  EXPECT_FALSE(fs::exists(flow_->getPackageFiles().md5Side));  // the MD5 check did not run
  EXPECT_TRUE(fs::exists(Installed()));
}

TEST_F(EndToEndTest, AnAppPackageIsDownloadedOnly) {
  const std::string app = SignedPackages::Get().SignedProduct();
  // An .apk path makes the flow download only, saving the file in the desktop folder under a name
  // with the answer's version, without running it.
  Serve(app, Md5Hex(app), "/pkg/Brindle.apk");
  Install({{"Extra_download_url", "https://downloads.example.com/brindle/Brindle.apk"}});
  EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgAppDownloaded, 0}}));
  EXPECT_TRUE(log_.contains("APP DownloaderSucceed"));
  EXPECT_TRUE(fs::exists(platform::Platform::Current().DesktopFolder() + "/Brindle/Brindle_2.0.0.1.apk"));
  EXPECT_FALSE(fs::exists(installRoot_ + "/Brindle/Brindle.exe"));
}

}  // namespace
}  // namespace install::testing
