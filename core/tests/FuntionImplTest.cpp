#include "core/FuntionImpl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/testing/RecordingReporter.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"
#include "testsupport/WaitUntil.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using platform::Platform;
using platform::WaitResult;

// A copy of the test child under the given name, so that processes can be told by path.
std::string ChildCopy(const std::string& folder, const std::string& name) {
  fs::create_directories(folder);
  const std::string path = folder + "/" + name;
  fs::copy_file(BRINDLE_TEST_CHILD, path, fs::copy_options::overwrite_existing);
  return path;
}

std::unique_ptr<platform::Process> StartSleeping(const std::string& program) {
  int error = 0;
  auto process = Platform::Current().Spawn({program, {"sleep", "60000"}, ""}, &error);
  EXPECT_TRUE(process) << program << ": " << error;
  return process;
}

bool StillRunning(platform::Process& process) { return process.Wait(0) == WaitResult::TimedOut; }

TEST(FindProcessByFullPath, FindsAndEndsOnlyTheCopyRunningFromThatPath) {
  const std::string dir = testsupport::MakeTempDir("Downloads");
  const std::string target = ChildCopy(dir + "/a", "Setup.exe");
  const std::string namesake = ChildCopy(dir + "/b", "Setup.exe");
  auto running = StartSleeping(target);
  auto other = StartSleeping(namesake);
  ASSERT_TRUE(running && other);

  EXPECT_EQ(FuntionImpl::FindProcessByFullPath(dir + "/a/SETUP.exe", false, false), running->Pid())
      << "names and paths compare without regard to case";
  EXPECT_TRUE(StillRunning(*running)) << "found, not ended";
  EXPECT_EQ(FuntionImpl::FindProcessByFullPath(dir + "/a/./Setup.exe", true, false), running->Pid());
  EXPECT_EQ(running->Wait(10000), WaitResult::Exited);
  EXPECT_TRUE(StillRunning(*other)) << "same name, other folder";
  EXPECT_EQ(FuntionImpl::FindProcessByFullPath(target, true, false), -1);
  other->Kill();
  other->Wait(10000);
}

TEST(FindProcessByFullPath, TmpOptionAlsoEndsTheTmpCompanion) {
  const std::string dir = testsupport::MakeTempDir();
  const std::string package = ChildCopy(dir, "setup.exe");
  const std::string companion = ChildCopy(dir + "/is-X1.tmp", "setup.tmp");
  auto first = StartSleeping(package);
  auto second = StartSleeping(companion);
  ASSERT_TRUE(first && second);
  int64_t last = FuntionImpl::FindProcessByFullPath(package, true, true);
  EXPECT_TRUE(last == first->Pid() || last == second->Pid());
  EXPECT_EQ(first->Wait(10000), WaitResult::Exited);
  EXPECT_EQ(second->Wait(10000), WaitResult::Exited);
}

TEST(FindProcessByFullPath, NeverTheOwnProcessAndMinusTwoWithoutAList) {
  const std::string self = Platform::Current().OwnExecutablePath();
  EXPECT_EQ(FuntionImpl::FindProcessByFullPath(self, true, true), -1);
  EXPECT_EQ(FuntionImpl::FindProcessByFullPath(self, true, false), -1);

  struct NoList : platform::PlatformWrapper {
    using PlatformWrapper::PlatformWrapper;
    std::optional<std::vector<platform::ProcessEntry>> ProcessList() override { return std::nullopt; }
  } noList(&Platform::Current());
  platform::ScopedPlatform scoped(&noList);
  EXPECT_EQ(FuntionImpl::FindProcessByFullPath(self, true, false), -2);
}

struct ShellRecorder : platform::PlatformWrapper {
  using PlatformWrapper::PlatformWrapper;
  bool OpenWithDefaultApp(const std::string& path) override {
    opened.push_back(path);
    return succeed;
  }
  std::vector<std::string> opened;
  bool succeed = true;
};

TEST(StartTargetMainExe, StartsTheProgramInItsFolderOrReportsWhyNot) {
  testing::RecordingReporter reporter;
  const std::string dir = testsupport::MakeTempDir("My Product");
  const std::string program = ChildCopy(dir, "Brindle");
  const std::string out = dir + "/cwd.txt";
  ASSERT_EQ(FuntionImpl::StartTargetMainExe("\"" + program + "\" write-cwd \"" + out + "\"", 1), 0);
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::ReadFile(out).empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(testsupport::ReadFile(out), dir);
  EXPECT_TRUE(reporter.events().empty());

  EXPECT_EQ(FuntionImpl::StartTargetMainExe("\"" + dir + "/missing\" --x", 1), -1);
  EXPECT_EQ(reporter.events(), std::vector<std::string>{"Other/StartWindowError/2"});
}

TEST(StartTargetMainExe, ModeZeroShowsAnExistingFolder) {
  testing::RecordingReporter reporter;
  ShellRecorder shell(&Platform::Current());
  platform::ScopedPlatform scoped(&shell);
  const std::string dir = testsupport::MakeTempDir("Product Folder");

  EXPECT_EQ(FuntionImpl::StartTargetMainExe("\"" + dir + "/gone\"", 0), -1);
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_EQ(FuntionImpl::StartTargetMainExe("\"" + dir + "\"", 0), 0);
  EXPECT_EQ(shell.opened, std::vector<std::string>{dir});
  shell.succeed = false;
  EXPECT_EQ(FuntionImpl::StartTargetMainExe("\"" + dir + "\"", 0), -1);
  EXPECT_EQ(reporter.events(), (std::vector<std::string>{"Other/StartWindowError/2", "Other/StartWindowError/1"}));
}

TEST(WillShowNetFrameCheck, ComparesTheNeededVersionWithTheInstalledOne) {
  struct Case { const char* file; const char* local; bool show; };
  const Case cases[] = {
      {"[Settings]\nNetFrameworkVersion=4.8\n[Text]\nx=y\n", "4.7.2", true},
      {"[Settings]\nNetFrameworkVersion=4.6\n", "4.6.1", false},
      {"[Settings]\nNetFrameworkVersion=4.8\n", "4.8", false},
      {"[Settings]\r\nNetFrameworkVersion=4.8\r\n", "4.7.03062", true},
      {"\xEF\xBB\xBF[Settings]\nNetFrameworkVersion=4.5.2\n", "4.10", false},  // parts compare as numbers
      {"[Settings]\nNetFrameworkVersion=4.8\n", nullptr, true},                 // none installed
      {nullptr, "1.0", false},                                                   // no side file
      {"[Settings]\nnetframeworkversion=9\n", "1.0", false},                    // the key is exact
      {"[Text]\n[Settings]\nNetFrameworkVersion=9\n", "1.0", false},            // reading ends at [Text]
      {"NetFrameworkVersion=9\n[Settings]\n", "1.0", false},                    // outside the section
  };
  const std::string key = "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client";
  for (const Case& c : cases) {
    const std::string folder = testsupport::MakeTempDir("product");
    if (c.file) testsupport::WriteFile(folder + "/NetFrameCheck.db", c.file);
    auto& os = Platform::Current();
    if (c.local)
      os.RegWriteString(platform::Hive::LocalMachine, key, "Version", c.local);
    else
      os.RegDeleteValue(platform::Hive::LocalMachine, key, "Version");
    EXPECT_EQ(FuntionImpl::WillShowNetFrameCheck(folder), c.show) << (c.file ? c.file : "no file");
  }
}

}  // namespace
}  // namespace core
