#include "util/IniFile.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(IniFile, ReadsSectionsKeysAndIntegersWithoutRegardToCase) {
  IniFile ini = IniFile::Parse(
      "\xEF\xBB\xBF; tester's switches\r\n"
      "[Settings]\r\n"
      "AutoRun=1\r\n"
      "TestEnv = 2\r\n"
      "autorun=0\r\n"
      "[Other]\n"
      "Host=example.test\n"
      "broken line\n");
  EXPECT_EQ(ini.GetInt("settings", "AUTORUN", -1), 1);  // first of duplicates wins
  EXPECT_EQ(ini.GetInt("Settings", "TestEnv", -1), 2);
  EXPECT_EQ(ini.GetInt("Settings", "CrashTest", -1), -1);
  EXPECT_EQ(ini.Get("Other", "Host").value_or(""), "example.test");
  EXPECT_FALSE(ini.Get("Settings", "Host"));
}

TEST(IniFile, MissingFileMissesEveryLookup) {
  IniFile ini = IniFile::Load("/nonexistent/qz_downloader.cfg");
  EXPECT_FALSE(ini.loaded());
  EXPECT_EQ(ini.GetInt("Settings", "AutoRun", 0), 0);
}

}  // namespace
}  // namespace util
