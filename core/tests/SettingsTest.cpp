#include "core/Settings.h"

#include <gtest/gtest.h>

#include "testsupport/Sandbox.h"

namespace core {
namespace {

TEST(Settings, SwitchesAreOnOnlyForExactlyOneAndAreReadAfreshEachTime) {
  // AutoRunRestart is the one switch that is on when absent.
  struct Case { const char* file; bool autoRun, testEnv, crashTest, restart; };
  const Case cases[] = {
      {nullptr, false, false, false, true},
      {"[Settings]\nAutoRun=1\nTestEnv=1\nCrashTest=1\n", true, true, true, true},
      {"[Settings]\nAutoRun=2\nTestEnv=0\nCrashTest=yes\nAutoRunRestart=0\n", false, false, false, false},
      {"[settings]\nautorun=1\nautorunrestart=2\n", true, false, false, false},
      {"[Other]\nAutoRun=1\nAutoRunRestart=0\n", false, false, false, true},
  };
  for (const Case& c : cases) {
    if (c.file)
      testsupport::WriteSettingsFile(c.file);
    else
      testsupport::RemoveSettingsFile();
    EXPECT_EQ(Settings::AutoRun(), c.autoRun) << (c.file ? c.file : "no file");
    EXPECT_EQ(Settings::TestEnv(), c.testEnv) << (c.file ? c.file : "no file");
    EXPECT_EQ(Settings::CrashTest(), c.crashTest) << (c.file ? c.file : "no file");
    EXPECT_EQ(Settings::AutoRunRestart(), c.restart) << (c.file ? c.file : "no file");
  }
  testsupport::RemoveSettingsFile();
}

TEST(Settings, FileOverridesCompiledDefaults) {
  const SettingKey host{"Services", "ConfigHost", "config.example.com"};
  const SettingKey limit{"Services", "TimeoutSeconds", "30"};
  testsupport::RemoveSettingsFile();
  EXPECT_EQ(Settings::Get(host), "config.example.com");
  EXPECT_EQ(Settings::GetInt(limit), 30);
  testsupport::WriteSettingsFile("[Services]\nConfigHost=127.0.0.1:8080\nTimeoutSeconds=abc\n");
  EXPECT_EQ(Settings::Get(host), "127.0.0.1:8080");
  EXPECT_EQ(Settings::GetInt(limit), 30);  // not a number: the default holds
  testsupport::RemoveSettingsFile();
}

}  // namespace
}  // namespace core
