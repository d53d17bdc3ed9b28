// The install thread from a downloaded package to the started product, with real signed
// packages run as real processes; the download itself is scripted here (the end-to-end
// tests fetch it from the test server).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "install/SetupCommandLine.h"
#include "install/tests/FlowFixture.h"
#include "install/tests/SignedPackages.h"
#include "platform/Platform.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/WaitUntil.h"

namespace install::testing {
namespace {

namespace fs = std::filesystem;
using Posted = HeadlessInstallWindow::Posted;
using testsupport::WaitForFile;

// True when the owner's execute bit is set on the file the path names.
bool Executable(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

class SetupRunTest : public FlowFixture {
 protected:
  void SetUp() override {
    // Reports go nowhere (a closed loopback port); the signature trusts the test CA alone.
    testsupport::WriteSettingsFile("[Settings]\nTestEnv=0\n[Telemetry]\nAlertServiceUrl=http://127.0.0.1:9\n" +
                                   SignedPackages::Get().TrustSettings());
    // Each test gets a fresh install root and marker path; the product creates the marker when it
    // starts, which is how the tests see that it ran.
    installRoot_ = testsupport::MakeTempDir("programs");
    marker_ = testsupport::MakeTempDir("marker") + "/started";
  }
  void TearDown() override { testsupport::RemoveSettingsFile(); }

  // Scripts the download to return package, loads a server configuration carrying the version and
  // the given digest, then runs the whole install thread on the calling thread.
  void Run(const std::string& package, const std::string& md5) {
    transfer_.content = package;
    LoadServerConfig(kUrl, "2.0.0.1", md5);
    flow_->InstallThreadFunc();
  }
  std::string Installed() const { return installRoot_ + "/Brindle/Brindle.exe"; }
  // Keeps only the events beginning with "Download/", in the order they were reported.
  std::vector<std::string> Ga4Download() const {
    std::vector<std::string> out;
    for (const auto& e : reporter_.events())
      if (e.rfind("Download/", 0) == 0) out.push_back(e);
    return out;
  }
  std::vector<std::string> FlowErrors() const {
    std::vector<std::string> out;
    for (const auto& e : reporter_.events())
      if (e.rfind("Other/FlowError/", 0) == 0) out.push_back(e.substr(16));
    return out;
  }

  static constexpr const char* kUrl = "https://downloads.example.com/brindle/Brindle_setup.exe";
  std::string installRoot_, marker_;
  // Set for the whole fixture so the started product opens no window.
  testsupport::ScopedEnv noWindow_{"BRINDLE_PRODUCT_NO_WINDOW", "1"};
};

TEST_F(SetupRunTest, AVerifiedPackageIsInstalledAndTheProductStarted) {
  testsupport::ScopedEnv marker("BRINDLE_PRODUCT_MARKER", marker_.c_str());
  // With NeedStart_flag 1 the product is started without waiting for a click.
  MakeFlow({{"NeedStart_flag", "1"}, {"product_url_chinesesimp", ""}}, installRoot_);
  // Chinese (simplified): "zhcn" reaches the package.
  const std::string package = SignedPackages::Get().SignedProduct();
  // The flow is made again because the language index and run stamp are taken only from the
  // options at construction; the window must then point at the new flow.
  flow_.reset();
  InstallFlowOptions options;
  options.languageIndex = 2;
  options.runStamp = "20260102030405006";
  flow_ = std::make_unique<InstallFlow>(*window_, configure_, abandon_, *labels_, transfer_, options);
  window_->SetFlow(flow_.get());
  Run(package, Md5Hex(package));

  EXPECT_EQ(window_->messageIds(),
            (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallFinished}));
  EXPECT_TRUE(FlowErrors().empty());
  ASSERT_TRUE(fs::exists(Installed()));
  // The product runs as its own process, so its marker may appear only after the thread has
  // returned; up to ten seconds are allowed.
  ASSERT_TRUE(WaitForFile(marker_, std::chrono::seconds(10))) << "the product was not started";
  EXPECT_EQ(window_->closes(), 1);
  EXPECT_TRUE(flow_->launched());
  EXPECT_EQ(flow_->installDone(), 1);
  EXPECT_EQ(flow_->verificationDone(), 1);

  // Step names are compared as they are sent, spelling included; the digest check comes between
  // the download and the install.
  EXPECT_EQ(Ga4Download(), (std::vector<std::string>{"Download/3.Downloading.../First", "Download/Md5CheckStart/",
                                                     "Download/Md5CheckFinsh/", "Download/4.InstallStart/First",
                                                     "Download/5.ProgramInstall/First", "Download/6.ProgramFinsh/First",
                                                     "Download/7.ProgramLaunch/", "Download/9.StartWindow/0"}));
  std::vector<std::string> funnel;
  for (const auto& r : reporter_.reports())
    if (r.kind == "funnel") funnel.push_back(r.action + "/" + std::to_string(r.step));
  // Each step pair is followed by a CoreFuncEnd/CoreFuncStart pair with step 0, as the expected
  // list shows.
  EXPECT_EQ(funnel, (std::vector<std::string>{"Downloading/2", "DownFinsh/3", "CoreFuncEnd/0", "CoreFuncStart/0",
                                              "Md5CheckStart/1", "Md5CheckFinsh/2", "CoreFuncEnd/0", "CoreFuncStart/0",
                                              "ProgramInstall/1", "ProgramFinsh/2", "CoreFuncEnd/0", "CoreFuncStart/0",
                                              "ProgramLaunch/1", "StartWindow/2", "CoreFuncEnd/0"}));
  // "9.StartWindow" waits for its send: the program closes right after.
  for (const auto& r : reporter_.reports())
    if (r.action == "9.StartWindow") {
      EXPECT_TRUE(r.wait);
    }

  // The one command-line text, and the package's own log of what it was given.
  const PackageFiles files = flow_->getPackageFiles();
  auto lines = log_.startingWith(" [Start Install CmdLine]: ");
  ASSERT_EQ(lines.size(), 1u);
  // The setup log goes under the temporary folder's Brindle_setup subfolder; only this prefix is
  // compared because the rest of the name holds the run's time.
  const std::string prefix = " [Start Install CmdLine]:  /VERYSILENT /SP- /NORESTART /DIR=\"" + installRoot_ +
                             "/Brindle\" /LANG=zhcn /LOG=\"" + platform::Platform::Current().TempFolder() +
                             "/Brindle_setup/Brindle_Setup_";
  EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
  EXPECT_TRUE(log_.contains(" [Download File Path]: " + files.package));
  // A package that passed its checks is marked executable; the signature test expects the opposite
  // for a rejected one.
  EXPECT_TRUE(Executable(files.package));
  EXPECT_EQ(log_.startingWith(" install Finished, nWaitSeconds: ").size(), 1u);
  EXPECT_EQ(log_.startingWith(" Install Totally Take ").size(), 1u);
}

TEST_F(SetupRunTest, ARootRunThroughSudoStartsTheProductAsTheUserWhoAsked) {
  // Skipped unless running as root, since only root can start a process as another user.
  if (::geteuid() != 0) GTEST_SKIP() << "starting the product as another user needs root";
  // The product is installed where the user may run it, and reports into a folder of theirs;
  // both outside the sandbox, which only root may enter, and removed afterwards.
  std::string programs = "/tmp/brindle-programs-XXXXXX", reports = "/tmp/brindle-user-XXXXXX";
  // mkdtemp replaces the XXXXXX in the string's own buffer, so programs and reports then hold the
  // created paths.
  ASSERT_NE(::mkdtemp(programs.data()), nullptr);
  ASSERT_NE(::mkdtemp(reports.data()), nullptr);
  // Removes both folders when the test leaves, also when a failed ASSERT returns early.
  struct Cleanup {
    std::vector<std::string> folders;
    ~Cleanup() {
      for (const auto& f : folders) fs::remove_all(f);
    }
  } cleanup{{programs, reports}};
  // Other users may enter and read the programs folder, so the product can run from there as uid
  // 65534.
  fs::permissions(programs, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  // The reports folder belongs to uid and gid 65534 so the product, started as that user, can
  // write its marker there.
  ASSERT_EQ(::chown(reports.c_str(), 65534, 65534), 0);
  const std::string marker = reports + "/started";
  {
    testsupport::ScopedEnv markerEnv("BRINDLE_PRODUCT_MARKER", marker.c_str());
    // SUDO_UID and SUDO_GID make the run look as if that user started it through sudo.
    testsupport::ScopedEnv uid("SUDO_UID", "65534");
    testsupport::ScopedEnv gid("SUDO_GID", "65534");
    MakeFlow({{"NeedStart_flag", "1"}}, programs);
    const std::string package = SignedPackages::Get().SignedProduct();
    Run(package, Md5Hex(package));
    EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallFinished}));
    ASSERT_TRUE(WaitForFile(marker, std::chrono::seconds(10))) << "the product was not started";
    EXPECT_TRUE(flow_->launched());
  }
  struct stat st;
  ASSERT_EQ(::stat(marker.c_str(), &st), 0);
  // The marker's owner shows which user the product ran as.
  EXPECT_EQ(st.st_uid, 65534u) << "the product ran as the user, not as root";
  EXPECT_NE(testsupport::ReadFile(marker).find("\nhome=/nonexistent\n"), std::string::npos) << testsupport::ReadFile(marker);
  // The package itself installed as root.
  ASSERT_EQ(::stat((programs + "/Brindle/Brindle.exe").c_str(), &st), 0);
  // The package itself runs as root, so the installed file is owned by uid 0.
  EXPECT_EQ(st.st_uid, 0u);
}

TEST_F(SetupRunTest, TheSetupLogIsPrivateAndNoLinkAtItsOldGuessableNameIsFollowed) {
  // The name holds the time to the second: links for the next half minute are planted where
  // the shared temporary folder would have held it.
  const std::string victim = testsupport::MakeTempDir("victim") + "/precious";
  testsupport::WriteFile(victim, "precious");
  const std::time_t now = std::time(nullptr);
  // Covers each second from two before now to 29 after, so any name the run could form from its
  // start time already exists as a link.
  for (std::time_t t = now - 2; t < now + 30; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    fs::create_symlink(victim, platform::Platform::Current().TempFolder() + "/" + SetupLogName("Brindle", local));
  }
  MakeFlow({}, installRoot_);
  // The run's setup log is expected in the download folder rather than in the shared temporary
  // folder.
  const std::string folder = flow_->downloadFolder();
  auto setupLogs = [&folder] {
    std::vector<std::string> logs;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("Brindle_Setup_", 0) == 0) logs.push_back(entry.path().string());
    return logs;
  };
  // Logs from earlier runs are removed so exactly one log counts as this run's.
  for (const std::string& earlier : setupLogs()) fs::remove(earlier);
  const std::string package = SignedPackages::Get().SignedProduct();
  Run(package, Md5Hex(package));
  ASSERT_TRUE(fs::exists(Installed()));
  EXPECT_EQ(testsupport::ReadFile(victim), "precious");

  const std::vector<std::string> logs = setupLogs();
  ASSERT_EQ(logs.size(), 1u);
  // Masked with perms::all, only owner read and write may remain: no group or other access.
  EXPECT_EQ(fs::status(logs[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(testsupport::ReadFile(logs[0]).find("Installation process succeeded."), std::string::npos);
}

TEST_F(SetupRunTest, APackageThatFailsItsSignatureIsNeverRun) {
  const std::string signedPackage = SignedPackages::Get().SignedProduct();
  std::string tampered = signedPackage;
  // Flipping the low bit of one byte a third of the way in breaks the signature; the digest is
  // taken from the changed bytes, so it still matches.
  tampered[tampered.size() / 3] ^= 0x01;
  struct Case {
    const char* name;
    std::string package;
  };
  const std::vector<Case> cases = {{"one byte changed", tampered},
                                   {"not signed", SignedPackages::Get().UnsignedProduct()}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Every case installs into the same root, which must still hold no product folder afterwards.
    MakeFlow({}, installRoot_);
    Run(c.package, Md5Hex(c.package));  // the digest matches: only the signature fails
    EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgCheckingStarted, 0}, {kMsgSignatureFailed, 0}}));
    // The reporter keeps events across MakeFlow calls, so the list grows by one DL014 per case.
    EXPECT_EQ(FlowErrors(), std::vector<std::string>(i + 1, "DL014"));
    EXPECT_FALSE(fs::exists(installRoot_ + "/Brindle"));
    // A rejected package is never made executable.
    EXPECT_FALSE(Executable(flow_->getPackageFiles().package));
    EXPECT_EQ(log_.startingWith(" [Start Install CmdLine]: ").size(), 0u);
    EXPECT_EQ(log_.startingWith(" Send error report2, response is ").size(), i + 1);
  }
}

TEST_F(SetupRunTest, ASetupThatFailsEndsTheAttemptAsFailedAndStartsNothing) {
  testsupport::ScopedEnv marker("BRINDLE_PRODUCT_MARKER", marker_.c_str());
  struct Case {
    const char* name;
    std::string package;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"setup could not start", SignedPackages::Get().SignedScript("#!/bin/sh\nexit 1\n"), 1},
      {"fatal error before installing", SignedPackages::Get().SignedScript("#!/bin/sh\nexit 3\n"), 3},
      {"damaged payload", SignedPackages::Get().SignedDamagedProduct(), 4},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    MakeFlow({{"NeedStart_flag", "1"}}, installRoot_);
    Run(c.package, Md5Hex(c.package));
    EXPECT_EQ(window_->messages(),
              (std::vector<Posted>{{kMsgCheckingStarted, 0}, {kMsgInstallStarted, 0}, {kMsgInstallFailed, c.exitCode}}));
    EXPECT_EQ(FlowErrors(), std::vector<std::string>(i + 1, "DL032"));
    EXPECT_EQ(log_.startingWith(" install Failed, exit code: " + std::to_string(c.exitCode) + ", nWaitSeconds: ").size(),
              1u);
    EXPECT_EQ(log_.startingWith(" Send error report3, response is ").size(), i + 1);
    EXPECT_EQ(window_->startClicks(), 0);
    EXPECT_FALSE(flow_->launched());
    EXPECT_EQ(flow_->installDone(), 0);
    EXPECT_FALSE(fs::exists(Installed()));
    // No finish step may be reported for a failed setup.
    for (const auto& e : reporter_.events()) EXPECT_NE(e, "Download/6.ProgramFinsh/First");
  }
  // After all cases, half a second passes without any marker appearing, so no product was started.
  EXPECT_FALSE(WaitForFile(marker_, std::chrono::milliseconds(500))) << "no product may start after a failed setup";
}

TEST_F(SetupRunTest, AServerNameTooLongForAFileNameStillInstalls) {
  MakeFlow({}, installRoot_);
  const std::string package = SignedPackages::Get().SignedProduct();
  transfer_.content = package;
  LoadServerConfig(kUrl, "2.0.0.1", Md5Hex(package));
  // 250 characters fit the configuration, yet with the rest of the setup log name they could pass
  // the 255-byte file name limit; the name must be shortened and still keep "_Setup_".
  configure_.Software_name = std::string(250, 'N');  // within what the answer accepts
  flow_->InstallThreadFunc();
  EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallFinished}));
  bool found = false;
  for (const auto& entry : fs::directory_iterator(flow_->downloadFolder())) {
    const std::string name = entry.path().filename().string();
    // Only entries whose names come from the long product name are checked.
    if (name.rfind("NNNN", 0) != 0) continue;
    found = true;
    EXPECT_LE(name.size(), 255u);
    EXPECT_NE(name.find("_Setup_"), std::string::npos) << name;
  }
  EXPECT_TRUE(found) << "the setup log was written";
}

TEST_F(SetupRunTest, AWrongDigestWithAGoodSignatureIsReportedAndInstalled) {
  MakeFlow({}, installRoot_);
  // The digest describes other content while the signature is good: DL013 is reported and the
  // install still goes ahead.
  Run(SignedPackages::Get().SignedProduct(), Md5Hex("another package"));
  EXPECT_EQ(FlowErrors(), std::vector<std::string>{"DL013"});
  EXPECT_EQ(log_.startingWith(" Send error report2, response is ").size(), 1u);
  EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallFinished}));
  EXPECT_TRUE(fs::exists(Installed()));
  EXPECT_EQ(window_->startClicks(), 0);  // NeedStart_flag 0: the finished page waits for the user
}

TEST_F(SetupRunTest, APackageOutlivingItsTimeLimitFailsTheAttempt) {
  MakeFlow({}, installRoot_);
  // The script sleeps six seconds, longer than the flow is allowed to wait.
  const std::string slow = SignedPackages::Get().SignedScript("#!/bin/sh\nsleep 6\nexit 0\n");
  transfer_.content = slow;
  LoadServerConfig(kUrl, "2.0.0.1", Md5Hex(slow));
  configure_.InstallTimeout = 1;  // 1 + 2 one-second waits
  const auto start = std::chrono::steady_clock::now();
  flow_->InstallThreadFunc();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  // The attempt ends after at least two seconds and before the script's six, so the flow gave up
  // waiting rather than waiting for the exit.
  EXPECT_GE(seconds.count(), 2);
  EXPECT_LT(seconds.count(), 6);
  EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallTimedOut}));
  EXPECT_EQ(FlowErrors(), std::vector<std::string>{"DL016"});
  EXPECT_TRUE(log_.contains(" Cmd nWaitSeconds timed out: 1"));
  EXPECT_EQ(flow_->installDone(), 0);
}

TEST_F(SetupRunTest, TheEmbeddedConfigurationSkipsTheDigestAndClearsOldFiles) {
  // The configuration server is unreachable: the embedded labels are used.
  testsupport::WriteSettingsFile("[Settings]\nTestEnv=1\n[Configuration]\nServerHost=127.0.0.1:9\n"
                                 "[Telemetry]\nAlertServiceUrl=http://127.0.0.1:9\n" +
                                 SignedPackages::Get().TrustSettings());
  MakeFlow({}, installRoot_);
  const PackageFiles files = flow_->getPackageFiles();
  // A package file left by an earlier run must be cleared before the download.
  testsupport::WriteFile(files.package, "left from an earlier run");
  // No server configuration is loaded, so no digest exists to compare against.
  transfer_.content = SignedPackages::Get().SignedProduct();
  flow_->InstallThreadFunc();
  EXPECT_EQ(configure_.loadSource, 2);
  EXPECT_TRUE(log_.contains(" Configure Load From File, clearAppData Before Download! "));
  EXPECT_TRUE(FlowErrors().empty());
  EXPECT_FALSE(fs::exists(files.md5Side));  // no MD5 check ran
  EXPECT_TRUE(fs::exists(Installed()));
  bool defaultConfig = false;
  for (const auto& r : reporter_.reports())
    if (r.kind == "pair" && r.action == "DownloadConfigReady") defaultConfig = r.pairs.at("default_config") == "1";
  EXPECT_TRUE(defaultConfig);
}

// Unattended mode restarts the installer: here a harmless program stands in for it, and
// every start is counted.
class OwnExecutableIsTrue : public platform::PlatformWrapper {
 public:
  OwnExecutableIsTrue() : PlatformWrapper(&platform::Platform::Current()) {}
  // The installer's own path becomes /bin/true, so a restart starts a program that exits at once.
  std::string OwnExecutablePath() override { return "/bin/true"; }
  // Counts spawns of /bin/true and passes every spawn on to the wrapped platform.
  std::unique_ptr<platform::Process> Spawn(const platform::SpawnRequest& request, int* error) override {
    if (request.program == "/bin/true") ++restarts;
    return target()->Spawn(request, error);
  }
  int restarts = 0;
};

TEST_F(SetupRunTest, AutoRunCleansUpRestartsAndClosesUnlessRestartIsOff) {
  for (const char* restartSetting : {"", "AutoRunRestart=0\n"}) {
    // An empty setting leaves restart on, which is the default.
    const bool restart = *restartSetting == 0;
    SCOPED_TRACE(restart ? "restart by default" : "restart off");
    testsupport::WriteSettingsFile(std::string("[Settings]\nAutoRun=1\nTestEnv=0\n") + restartSetting +
                                   "[Telemetry]\nAlertServiceUrl=http://127.0.0.1:9\n" +
                                   SignedPackages::Get().TrustSettings());
    OwnExecutableIsTrue self;
    platform::ScopedPlatform scoped(&self);
    MakeFlow({}, installRoot_);
    bool released = false;
    InstallFlowOptions options;
    // Records that the flow releases its single-instance lock before closing.
    options.releaseInstanceMutex = [&] { released = true; };
    flow_ = std::make_unique<InstallFlow>(*window_, configure_, abandon_, *labels_, transfer_, options);
    window_->SetFlow(flow_.get());
    const std::string package = SignedPackages::Get().SignedProduct();
    // Cleared so only this run's Force Exit lines are counted.
    log_.clear();
    Run(package, Md5Hex(package));

    EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgInstallStarted, kMsgInstallFinished}));
    EXPECT_TRUE(fs::exists(Installed()));
    const PackageFiles files = flow_->getPackageFiles();
    // Unattended mode removes the package, the task-info file and the MD5 side file after
    // installing.
    for (const std::string& path : {files.package, files.taskInfo, files.md5Side}) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(released);
    EXPECT_EQ(window_->closes(), 1);
    EXPECT_EQ(self.restarts, restart ? 1 : 0);
    const auto lines = log_.startingWith(" Force Exit ");
    ASSERT_EQ(lines.size(), 8u);
    // The seventh Force Exit line tells whether the installer was started again.
    EXPECT_EQ(lines[6], restart ? " Force Exit 7 error code = 42, 0" : " Force Exit 7 AutoRunRestart off: not started again");
    EXPECT_EQ(lines[7], " Force Exit 8");
    // The flow is destroyed within the iteration, while this iteration's platform wrapper is still
    // in place.
    flow_.reset();
  }
}

}  // namespace
}  // namespace install::testing
