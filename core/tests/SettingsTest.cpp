/*
 * These tests check how Settings reads the settings file: the on/off switches, file values
 * overriding compiled defaults, and refusing a file that another user could have written. Each
 * case writes or removes the file through testsupport before it calls the reader, so the results
 * depend on every call reading the file anew. The last test also checks that a refused file gives
 * neither trust anchors nor a desktop redirection, and that the refusal is logged.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/VerifyEmbeddedSignature.h"
#include "core/testing/LogCapture.h"
#include "platform/Environment.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"

namespace core {
namespace {

TEST(Settings, SwitchesAreOnOnlyForExactlyOneAndAreReadAfreshEachTime) {
  // AutoRunRestart is the one switch that is on when absent.
  struct Case { const char* file; bool autoRun, testEnv, crashTest, restart; };
  // Only the exact value "1" turns a switch on; "2" and "yes" leave it off. Section and key names
  // match without regard to case. Keys under another section are not seen, so AutoRunRestart keeps
  // its absent value, which is on.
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
  // "abc" makes GetInt fall back to the compiled 30, while the string setting takes the file's
  // text as written.
  testsupport::WriteSettingsFile("[Services]\nConfigHost=127.0.0.1:8080\nTimeoutSeconds=abc\n");
  EXPECT_EQ(Settings::Get(host), "127.0.0.1:8080");
  EXPECT_EQ(Settings::GetInt(limit), 30);  // not a number: the default holds
  testsupport::RemoveSettingsFile();
}

TEST(Settings, AFileSomeoneElseCouldHaveWrittenIsIgnoredWithALogLine) {
  namespace fs = std::filesystem;
  const std::string path = Settings::FilePath();
  testsupport::ScopedEnv noRedirect(platform::env::kDesktopDir, nullptr);  // the file alone decides
  const std::string desktop = testsupport::MakeTempDir("cfg-desktop");
  struct Case {
    const char* name;
    fs::perms perms;
    bool giveAway;
    bool trusted;
    const char* reason;
  };
  // The owner may read and write; group and others may only read. This is the one mode expected to
  // be trusted.
  const fs::perms own = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  const Case cases[] = {
      {"ours", own, false, true, ""},
      {"writable by everyone", fs::perms::all, false, false, "writable by other users"},
      {"writable by the group", own | fs::perms::group_write, false, false, "writable by other users"},
      {"another user's", own, true, false, "owned by another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.giveAway && ::geteuid() != 0) continue;  // only root can give a file away
    core::testing::LogCapture log;
    testsupport::WriteSettingsFile("[Settings]\nTestEnv=1\n[Signature]\nPublisherCertificates=/tmp/theirs.pem\n"
                                   "[Platform]\nDesktopDir=" + desktop + "\n");
    fs::permissions(path, c.perms);
    if (c.giveAway) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(Settings::TestEnv(), c.trusted);
    // The one anchor file named in the file counts only when the file is accepted.
    EXPECT_EQ(ConfiguredTrustAnchors().certificateFiles.size(), c.trusted ? 1u : 0u) << "no anchors from it";
    EXPECT_EQ(platform::Platform::Current().DesktopFolder() == desktop, c.trusted) << "no redirection from it";
    if (!c.trusted) {
      EXPECT_EQ(log.startingWith(" Settings file " + path + " ignored: " + c.reason).size(), 1u)
          << "once, however often the file is read";
    }
    testsupport::RemoveSettingsFile();
    // A refused file leaves no value behind, so the next case starts from the no-file state.
    EXPECT_FALSE(Settings::TestEnv());  // read once without the file, as the program would
  }
}

}  // namespace
}  // namespace core
