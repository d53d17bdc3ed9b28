// brindle-fetch as a person meets it: help, results that say what happened, and nothing
// left behind by a run that got no byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "download/tests/EngineFixture.h"
#include "platform/Platform.h"

namespace download::testing {
namespace {

// exitCode stays -1 when the tool could not be spawned or did not exit within 60 seconds.
struct FetchRun {
  int exitCode = -1;
  std::string out, err;
};

class FetchToolTest : public EngineTest {
 protected:
  FetchRun Fetch(std::vector<std::string> args) {
    const std::string out = Local("stdout"), err = Local("stderr");
    platform::SpawnRequest request;
    request.program = "/bin/sh";
    // The shell takes the two capture paths as $1 and $2, shifts them off and execs the tool with
    // the remaining words. This puts stdout and stderr in files and makes the exit code the tool's
    // own.
    request.args = {"-c", "o=$1; e=$2; shift 2; exec \"$@\" >\"$o\" 2>\"$e\"", "sh", out, err, BRINDLE_FETCH};
    request.args.insert(request.args.end(), args.begin(), args.end());
    int error = 0;
    auto child = platform::Platform::Current().Spawn(request, &error);
    FetchRun run;
    if (!child || child->Wait(60000) != platform::WaitResult::Exited) return run;
    run.exitCode = child->ExitCode();
    run.out = testsupport::ReadFile(out);
    run.err = testsupport::ReadFile(err);
    return run;
  }
  static std::string LastLine(const std::string& text) {
    // Trailing newlines are dropped before the last line is taken: "a\nb\n\n" gives "b", and empty
    // text gives an empty string because npos + 1 wraps to 0.
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
  }
};

TEST_F(FetchToolTest, HelpGoesToStandardOutputAndAWrongCommandLineShowsIt) {
  FetchRun help = Fetch({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: brindle-fetch", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  FetchRun wrong = Fetch({"--bogus"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_EQ(wrong.err.rfind("usage: brindle-fetch", 0), 0u) << wrong.err;
}

TEST_F(FetchToolTest, EveryResultSaysWhatHappenedAndAFailureBeforeAnyByteLeavesNothing) {
  const std::string content = Serve("/pkg.exe", 2 * kMiB, 6);
  // Port 1 on loopback has no listener, so the first case gets connection refused; this redirect
  // leads to a scheme the tool does not fetch.
  host_->AddRedirect("/to-ftp", "ftp://127.0.0.1:1/pkg.exe");
  struct Case {
    std::string url;
    int exitCode;
    std::string result;
  } cases[] = {
      {"http://127.0.0.1:1/pkg.exe", 1, "result: 6 (the server did not tell the file's size: connection refused)"},
      {server_.Url("/missing.exe"), 1, "result: 6 (the server did not tell the file's size: the server answered 404)"},
      {server_.Url("/to-ftp"), 1, "result: 6 (the server did not tell the file's size: redirect to ftp:// refused)"},
      {"ftp://127.0.0.1:1/pkg.exe", 1,
       "result: 6 (the server did not tell the file's size: only http and https addresses are fetched)"},
      {server_.Url("/pkg.exe"), 0, "result: 1 (downloaded)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Each case writes to its own file, so one case's leftovers cannot satisfy the next.
    const std::string output = Local("out" + std::to_string(++n) + ".exe");
    FetchRun run = Fetch({"--workers", "2", c.url, output});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(LastLine(run.err), c.result) << run.err;
    EXPECT_EQ(run.out, "");
    // The task-info file beside the output exists only after a successful run.
    EXPECT_EQ(std::filesystem::exists(output + ".xml"), c.exitCode == 0);
    if (c.exitCode == 0) {
      EXPECT_TRUE(testsupport::ReadFile(output) == content);
    } else {
      // Every failing case here stops at the size probe, before any byte.
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
}

}  // namespace
}  // namespace download::testing
