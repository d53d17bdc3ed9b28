// The program `brindle` as a process, in this test's sandbox (the locations and the settings
// file come from the environment it inherits), against the test server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "install/tests/FlowFixture.h"
#include "install/tests/SignedPackages.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "tools/testserver/CollectorRoles.h"
#include "tools/testserver/ConfigServerRole.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using install::testing::SignedPackages;

constexpr const char* kPackagePath = "/pkg/Brindle_setup.exe";

// Runs the program to its end; its exit code, or -1 when it did not end normally.
int RunProgram(const std::string& environment, const std::string& stderrFile) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " '" BRINDLE_PROGRAM "' >>'" +
                              testsupport::SandboxDir() + "/program.out' 2>'" + stderrFile + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Program logs (beside the package in the download folder, under `temp`) holding `line`.
int LogsHolding(const std::string& temp, const std::string& line) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(temp)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".log") continue;
    if (testsupport::ReadFile(entry.path().string()).find(line) != std::string::npos) ++count;
  }
  return count;
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configServer_ = &server_.AddRole(std::make_unique<testserver::ConfigServerRole>());
    server_.AddRole(std::make_unique<testserver::CollectorRole>());
    server_.AddRole(std::make_unique<testserver::Ga4Role>());
    server_.AddRole(std::make_unique<testserver::AlertServiceRole>());
    host_ = &server_.AddRole(std::make_unique<testserver::PackageHostRole>());
    ASSERT_TRUE(server_.Start());
    const std::string package = SignedPackages::Get().SignedProduct();
    host_->SetFile(kPackagePath, package);
    configServer_->SetAnswer({{"Software_name", "Brindle"},
                              {"Software_version", "2.0.0.1"},
                              {"Download_url", server_.Url(kPackagePath)},
                              {"Extra_download_url", server_.Url(kPackagePath)},
                              {"Md5", install::testing::Md5Hex(package)},
                              {"Filesize", std::to_string(package.size())},
                              {"Process_name", "Brindle.exe"}});
    temp_ = testsupport::MakeTempDir("tmp");
    marker_ = temp_ + "/../product-started-" + fs::path(temp_).filename().string();
  }
  void TearDown() override { testsupport::RemoveSettingsFile(); }

  void WriteSettings(const std::string& settingsSection) {
    const std::string base = server_.BaseUrl();
    testsupport::WriteSettingsFile("[Settings]\nTestEnv=1\n" + settingsSection + "\n[Configuration]\nServerHost=127.0.0.1:" +
                                   std::to_string(server_.Port()) + "\n[Telemetry]\nCollectorUrl=" + base +
                                   "\nTestCollectorUrl=" + base + "\nGa4Url=" + base + "\nAlertServiceUrl=" + base +
                                   "\nLogUploadUrl=" + base + "\n" + SignedPackages::Get().TrustSettings());
  }
  // The run's own temporary folder (its download folder and log live there) and the demo
  // product's switches: no window, and a marker file when it has started.
  std::string Environment() const {
    return "TMPDIR='" + temp_ + "' BRINDLE_PRODUCT_NO_WINDOW=1 BRINDLE_PRODUCT_MARKER='" + marker_ + "'";
  }
  std::string Installed() const { return platform::Platform::Current().ProgramFilesFolder() + "/Brindle/Brindle.exe"; }

  testserver::TestServer server_;
  testserver::ConfigServerRole* configServer_ = nullptr;
  testserver::PackageHostRole* host_ = nullptr;
  std::string temp_, marker_;
};

TEST_F(ProgramRunTest, WithoutADisplayOrAutoRunItSaysItNeedsADisplay) {
  WriteSettings("");
  const std::string err = testsupport::SandboxDir() + "/no-display.err";
  EXPECT_EQ(RunProgram(Environment(), err), 0);
  EXPECT_NE(testsupport::ReadFile(err).find("needs a display"), std::string::npos);
  EXPECT_TRUE(server_.RequestsTo(testserver::ConfigServerRole::kPath).empty()) << "nothing started";
}

TEST_F(ProgramRunTest, AutoRunWithoutADisplayInstallsStartsTheProductAndEnds) {
  WriteSettings("AutoRun=1\nAutoRunRestart=0");
  EXPECT_EQ(RunProgram(Environment(), testsupport::SandboxDir() + "/autorun.err"), 0);

  EXPECT_TRUE(fs::exists(Installed()));
  for (int i = 0; i < 100 && !fs::exists(marker_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(marker_)) << "the product was not started";
  EXPECT_EQ(server_.RequestsTo(testserver::ConfigServerRole::kPath).size(), 1u);
  EXPECT_TRUE(server_.RequestsTo("/g/collect").empty()) << "AutoRun sends no analytics";
  EXPECT_EQ(LogsHolding(temp_, " Force Exit 7 AutoRunRestart off: not started again"), 1);

  // The shutdown, in order, in the run's log file.
  int logs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(temp_)) {
    // The setup package writes its own log ("Brindle_Setup_<time>.log") there too.
    if (entry.path().extension() != ".log" || entry.path().filename().string().find("_Setup_") != std::string::npos)
      continue;
    const std::string log = testsupport::ReadFile(entry.path().string());
    size_t at = 0;
    for (const char* line : {" Wait exit 1", "InstallUIMainWnd WaitForAllThreadExit", " Wait exit 2",
                             "CSingleUserLog WaitThreadForExit", " Wait exit 3"}) {
      const size_t next = log.find(line, at);
      EXPECT_NE(next, std::string::npos) << line;
      if (next != std::string::npos) at = next;
    }
    ++logs;
  }
  EXPECT_EQ(logs, 1);
}

TEST_F(ProgramRunTest, AutoRunWithRestartStartsASecondInstanceAfterTheInstall) {
  WriteSettings("AutoRun=1");
  EXPECT_EQ(RunProgram(Environment(), testsupport::SandboxDir() + "/first.err"), 0);
  EXPECT_EQ(LogsHolding(temp_, " Force Exit 7 error code = 42, 0"), 1);

  // The copy it started asks for the configuration in turn; with restart now off it ends
  // after its own install.
  WriteSettings("AutoRun=1\nAutoRunRestart=0");
  EXPECT_TRUE(server_.WaitForRequests(1, 1000));
  bool secondAsked = false;
  for (int i = 0; i < 600 && !secondAsked; ++i) {
    secondAsked = server_.RequestsTo(testserver::ConfigServerRole::kPath).size() >= 2;
    if (!secondAsked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(secondAsked) << "no second instance";
  for (int i = 0; i < 1200 && LogsHolding(temp_, " Wait exit 3") < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(LogsHolding(temp_, " Wait exit 3"), 2) << "the second instance ended by itself";
}

}  // namespace
}  // namespace app
