// The program without a display: it refuses to start unattended only when AutoRun is off;
// in AutoRun it installs, starts the product and ends, and with the restart on its copy
// starts after the install (and ends once the restart is switched off).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/tests/ProgramFixture.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/WaitUntil.h"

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
  // Ends the copies of the program started for this test (their temporary folder is this
  // test's), never those of other tests running the same program file at the same time.
  void EndCopiesOfThisRun() {
    platform::Platform& os = platform::Platform::Current();
    for (const platform::ProcessEntry& p : os.ProcessList().value_or(std::vector<platform::ProcessEntry>{})) {
      if (p.imagePath != BRINDLE_PROGRAM) continue;
      const std::string environment = testsupport::ReadFile("/proc/" + std::to_string(p.pid) + "/environ");
      if (environment.find(std::string("TMPDIR=") + temp_ + '\0') != std::string::npos) os.TerminateProcess(p.pid);
    }
  }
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
  EXPECT_TRUE(testsupport::WaitForFile(marker_, std::chrono::seconds(5))) << "the product was not started";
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
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return server_.RequestsTo(testserver::ConfigServerRole::kPath).size() >= 2; }, std::chrono::seconds(60)))
      << "no second instance";

  // It would loop for ever, as the testers' loop does. The settings are read afresh, so
  // switching the restart off now lets the copy install once more and end by itself.
  WriteSettings("AutoRun=1\nAutoRunRestart=0");
  const bool secondEnded =
      testsupport::WaitUntil([&] { return LogsHolding(" Wait exit 3") == 2; }, std::chrono::seconds(180));
  EXPECT_TRUE(secondEnded) << "the copy did not end";
  EXPECT_EQ(LogsHolding(" Force Exit 7 AutoRunRestart off: not started again"), 1);
  if (!secondEnded) EndCopiesOfThisRun();
}

}  // namespace
}  // namespace app::testing
