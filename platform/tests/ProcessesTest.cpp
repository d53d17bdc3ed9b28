/*
 * Exercises the process side of Platform through a helper child started by StartChild or RunChild,
 * whose first argument picks what it does (sleep, exit, write-cwd, write-args, fd-open). The tests
 * cover bounded and unbounded Wait, Kill and the exit code it leaves, finding the child in
 * ProcessList, passing arguments and a working folder with no shell in between, descriptors not
 * leaking into the child, and start failures returned as a null result plus an errno value. Within
 * a test the later checks depend on the earlier steps, for example Kill only after the list lookup
 * has found the child.
 */
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/Platform.h"
#include "platform/tests/Child.h"
#include "testsupport/Sandbox.h"
#include "testsupport/WaitUntil.h"

namespace platform {
namespace {

using testing::StartChild;

TEST(Processes, ChildIsWaitedForWithALimitFoundByPathAndKilled) {
  auto child = StartChild({"sleep", "60000"});
  ASSERT_TRUE(child);
  // A short limit on a child asked to sleep far longer must come back TimedOut instead of
  // blocking, which leaves the child running for the lookup below.
  EXPECT_EQ(child->Wait(50), WaitResult::TimedOut);

  auto list = Platform::Current().ProcessList();
  ASSERT_TRUE(list);
  bool found = false;
  for (const auto& entry : *list) {
    // The child is matched only by pid; its image path must then be the built helper and exeName
    // its base name.
    if (entry.pid != child->Pid()) continue;
    found = true;
    EXPECT_EQ(entry.imagePath, BRINDLE_TEST_CHILD);
    EXPECT_EQ(entry.exeName, "platform_test_child");
  }
  EXPECT_TRUE(found);

  // A waiter without limit on another thread holds up neither the kill nor the result.
  WaitResult endless = WaitResult::Failed;
  std::thread waiter([&] { endless = child->Wait(-1); });
  // The pause gives the waiter thread time to enter its unbounded Wait before Kill, so a kill
  // racing an existing waiter is covered; it is a timing aid, not a guarantee.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(child->Kill());
  ASSERT_EQ(child->Wait(10000), WaitResult::Exited);
  waiter.join();
  EXPECT_EQ(endless, WaitResult::Exited);
  // The test expects a child ended by Kill to report 128 plus the signal number, here signal 9.
  EXPECT_EQ(child->ExitCode(), 128 + 9);
  EXPECT_FALSE(child->Kill()) << "a reaped child's pid may belong to someone else";
}

TEST(Processes, AnExitedChildNotYetWaitedForIsNotListed) {
  auto child = StartChild({"exit", "0"});
  ASSERT_TRUE(child);
  auto listed = [&] {
    auto list = Platform::Current().ProcessList();
    for (const auto& entry : *list)
      if (entry.pid == child->Pid()) return true;
    return false;
  };
  // Until it is waited for, the ended child stays a zombie in /proc: it must still not
  // count as a running program.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !listed(); }, std::chrono::seconds(5)));
  // The child is reaped only after the list stopped showing it, and Wait still reports Exited.
  EXPECT_EQ(child->Wait(10000), WaitResult::Exited);
}

TEST(Processes, ExitCodeWorkingFolderAndArgumentsArePassedWithoutAShell) {
  auto plain = StartChild({"exit", "3"});
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->Wait(-1), WaitResult::Exited);
  EXPECT_EQ(plain->ExitCode(), 3);

  const std::string dir = testsupport::MakeTempDir("cwd dir");
  int error = 0;
  // Spawn is called directly so the working folder can be set; its name holds a space, and the
  // child writes its current directory into it.
  auto inFolder = Platform::Current().Spawn({BRINDLE_TEST_CHILD, {"write-cwd", dir + "/cwd.txt"}, dir}, &error);
  ASSERT_TRUE(inFolder);
  ASSERT_EQ(inFolder->Wait(10000), WaitResult::Exited);
  EXPECT_EQ(testsupport::ReadFile(dir + "/cwd.txt"), dir);

  // Arguments a shell would split, expand or run, plus an empty one; each must arrive as its own
  // unchanged argument, written back one per line.
  const std::vector<std::string> tricky = {"a b", "$(touch " + dir + "/pwned)", "; rm -rf x", "\"q\"", ""};
  std::vector<std::string> args = {"write-args", dir + "/args.txt"};
  args.insert(args.end(), tricky.begin(), tricky.end());
  auto echo = StartChild(args);
  ASSERT_TRUE(echo);
  ASSERT_EQ(echo->Wait(10000), WaitResult::Exited);
  std::string expected;
  for (const auto& arg : tricky) expected += arg + "\n";
  EXPECT_EQ(testsupport::ReadFile(dir + "/args.txt"), expected);
  // The $(touch ...) argument could only have made this file if a shell had interpreted it.
  EXPECT_FALSE(Platform::Current().FileExists(dir + "/pwned"));
}

TEST(Processes, ChildGetsNoDescriptorBeyondTheStandardStreams) {
  const std::string file = testsupport::MakeTempDir() + "/held";
  testsupport::WriteFile(file, "x");
  int fd = ::open(file.c_str(), O_RDONLY);  // inheritable, as a careless caller's would be
  ASSERT_GE(fd, 0);
  // Moving the open file to descriptor 100 puts it well above the standard streams; fd-open on 100
  // must give 0, while descriptor 2 is the control that gives 1.
  ASSERT_EQ(::dup2(fd, 100), 100);
  EXPECT_EQ(testing::RunChild({"fd-open", "100"}), 0);
  EXPECT_EQ(testing::RunChild({"fd-open", "2"}), 1);
  ::close(100);
  ::close(fd);
}

TEST(Processes, FailuresAreValues) {
  struct Case { SpawnRequest request; int error; };
  const std::string dir = testsupport::MakeTempDir();
  // Both fail with ENOENT: a program that does not exist, and the real child in a working folder
  // that does not exist.
  const Case cases[] = {
      {{dir + "/missing", {}, ""}, ENOENT},
      {{BRINDLE_TEST_CHILD, {}, dir + "/no-such-folder"}, ENOENT},
  };
  for (const Case& c : cases) {
    int error = 0;
    EXPECT_EQ(Platform::Current().Spawn(c.request, &error), nullptr) << c.request.program;
    EXPECT_EQ(error, c.error) << c.request.program;
  }
  // For POSIX kill, 0 and -1 address a process group or every process, and the own pid would end
  // the runner; all three must be refused.
  for (int64_t pid : {int64_t{0}, int64_t{-1}, Platform::Current().OwnPid()})
    EXPECT_FALSE(Platform::Current().TerminateProcess(pid)) << pid;
}

TEST(Processes, OwnFacts) {
  auto& os = Platform::Current();
  auto list = os.ProcessList();
  ASSERT_TRUE(list);
  bool self = false;
  // The runner must list itself with its own pid and the path OwnExecutablePath reports.
  for (const auto& entry : *list) self |= entry.pid == os.OwnPid() && entry.imagePath == os.OwnExecutablePath();
  EXPECT_TRUE(self);
  EXPECT_EQ(os.OwnExecutablePath().substr(os.OwnExecutablePath().rfind('/') + 1), "platform_tests");
}

}  // namespace
}  // namespace platform
