// The program without a display: it refuses to start unattended only when AutoRun is off;
// in AutoRun it installs, starts the product and ends, and with the restart on its copy
// starts after the install.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/tests/ProgramFixture.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"

namespace app::testing {
namespace {

namespace fs = std::filesystem;

class ProgramRunTest : public ProgramFixture {
 protected:
  // Runs the program to its end without a display; its exit code (-1: it did not end
  // normally, 124: it was still running after 300 s).
  int RunProgram(const std::string& stderrFile) {
    // An unattended run that cannot install (the product is found running) waits for ever.
    const std::string command = "timeout 300 env -u DISPLAY -u WAYLAND_DISPLAY " + Environment() + " '" BRINDLE_PROGRAM "' >>'" +
                                testsupport::SandboxDir() + "/program.out' 2>'" + stderrFile + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string ProgramFiles() const { return platform::Platform::Current().ProgramFilesFolder(); }
};

TEST_F(ProgramRunTest, WithoutADisplayOrAutoRunItSaysItNeedsADisplay) {
  WriteSettings("");
  const std::string err = testsupport::SandboxDir() + "/no-display.err";
  EXPECT_EQ(RunProgram(err), 0);
  EXPECT_NE(testsupport::ReadFile(err).find("needs a display"), std::string::npos);
  EXPECT_TRUE(server_.RequestsTo(testserver::ConfigServerRole::kPath).empty()) << "nothing started";
}

TEST_F(ProgramRunTest, AutoRunWithoutADisplayInstallsStartsTheProductAndEnds) {
  WriteSettings("AutoRun=1\nAutoRunRestart=0");
  EXPECT_EQ(RunProgram(testsupport::SandboxDir() + "/autorun.err"), 0);

  EXPECT_TRUE(fs::exists(Installed(ProgramFiles())));
  for (int i = 0; i < 100 && !fs::exists(marker_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(marker_)) << "the product was not started";
  EXPECT_EQ(server_.RequestsTo(testserver::ConfigServerRole::kPath).size(), 1u);
  EXPECT_TRUE(server_.RequestsTo("/g/collect").empty()) << "AutoRun sends no analytics";
  EXPECT_EQ(LogsHolding(" Force Exit 7 AutoRunRestart off: not started again"), 1);

  // The shutdown, in order, in the run's log file.
  const std::vector<std::string> logs = ProgramLogs();
  ASSERT_EQ(logs.size(), 1u);
  size_t at = 0;
  for (const char* line : {" Wait exit 1", "InstallUIMainWnd WaitForAllThreadExit", " Wait exit 2",
                           "CSingleUserLog WaitThreadForExit", " Wait exit 3"}) {
    const size_t next = logs[0].find(line, at);
    EXPECT_NE(next, std::string::npos) << line;
    if (next != std::string::npos) at = next;
  }
}

TEST_F(ProgramRunTest, AutoRunWithRestartStartsASecondInstanceAfterTheInstall) {
  WriteSettings("AutoRun=1");
  EXPECT_EQ(RunProgram(testsupport::SandboxDir() + "/first.err"), 0);
  EXPECT_EQ(LogsHolding(" Force Exit 7 error code = 42, 0"), 1);

  // The copy it started runs on and asks for the configuration in turn.
  bool secondAsked = false;
  for (int i = 0; i < 600 && !secondAsked; ++i) {
    secondAsked = server_.RequestsTo(testserver::ConfigServerRole::kPath).size() >= 2;
    if (!secondAsked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(secondAsked) << "no second instance";

  // It would loop for ever, as the testers' loop does: end it here.
  platform::Platform& os = platform::Platform::Current();
  int ended = 0;
  for (const platform::ProcessEntry& p : os.ProcessList().value_or(std::vector<platform::ProcessEntry>{}))
    if (p.imagePath == BRINDLE_PROGRAM && os.TerminateProcess(p.pid)) ++ended;
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace app::testing
