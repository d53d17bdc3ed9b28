#include "util/CommandLine.h"

#include <gtest/gtest.h>

namespace util {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct Case { std::string line; Args args; };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"\"/opt/My App/run\" /S /D=x", {"/opt/My App/run", "/S", "/D=x"}},
      {"prog a\\b \"c d\"e", {"prog", "a\\b", "c de"}},
      {"\"C:\\dir\\\" next", {"C:\\dir\\", "next"}},  // the program takes no escapes
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},             // 2n backslashes: n and a grouping quote
      {"p a\\\"b", {"p", "a\"b"}},                      // 2n+1: n and a literal quote
      {"p \"a\"\"b\"", {"p", "a\"b"}},                  // "" inside a group
      {"p \"\" x", {"p", "", "x"}},
      {"p \"unterminated arg", {"p", "unterminated arg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(JoinCommandLine, SplitsBackToTheSameArguments) {
  const Args args = {"/opt/My App/run", "plain", "", "with space", "quote\"inside", "trail\\", "back\\\\\"q", "\t"};
  EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args) << JoinCommandLine(args);
}

}  // namespace
}  // namespace util
