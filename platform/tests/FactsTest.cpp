/*
 * Tests the Linux facts, network and shell helpers: the pure parsers for locale, os-release, route
 * table, hardware address, volume identity and host get fixed inputs, while the Platform calls run
 * on the real machine or under environment changes made through ScopedEnv. ShellTest puts fake
 * desktop helpers at the front of PATH, so OpenWithDefaultApp and ShowInFileManager are checked
 * through the arguments those helpers log and the exit codes they return.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/Platform.h"
#include "platform/linux/MachineFacts.h"
#include "platform/linux/Network.h"
#include "platform/linux/OsFacts.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"

namespace platform {
namespace {

using testsupport::ScopedEnv;

TEST(OsFacts, LocaleGivesTheWindowsLanguageId) {
  struct Case { const char* locale; uint16_t langId; };
  // Region and script change the result, not only the language; unknown, C, POSIX and empty
  // locales all give the same default of 1033.
  const Case cases[] = {
      {"de_CH.UTF-8", 2055}, {"zh_TW", 1028},        {"pt_BR.utf8", 1046},     {"zh_CN.GB18030", 2052},
      {"C", 1033},           {"POSIX", 1033},         {"C.UTF-8", 1033},        {"", 1033},
      {"de_BE.UTF-8", 1031}, {"sr_RS@latin", 2074},   {"sr_RS.UTF-8", 3098},    {"rm_CH", 1047},
      {"en", 1033},          {"xx_YY", 1033},         {"es_ES.UTF-8", 3082},    {"ja_JP.eucJP", 1041},
      {"uz_UZ.UTF-8@cyrillic", 2115}, {"nn_NO", 2068}, {"fr_CA", 3084},
  };
  for (const Case& c : cases) EXPECT_EQ(linuxos::LangIdFromLocale(c.locale), c.langId) << c.locale;

  // With LC_ALL unset, LC_MESSAGES decides over LANG; once LC_ALL is set it decides over both.
  ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", "ja_JP.UTF-8"), lang("LANG", "de_CH.UTF-8");
  EXPECT_EQ(Platform::Current().UserUiLanguage(), 1041) << "LC_MESSAGES before LANG";
  ScopedEnv allSet("LC_ALL", "pt_BR.UTF-8");
  EXPECT_EQ(Platform::Current().UserUiLanguage(), 1046) << "LC_ALL first";
}

TEST(OsFacts, NameFromOsReleaseAndAVersionThatSelectsNoOlderWindows) {
  struct Case { const char* text; const char* name; };
  // Covers double quotes, single quotes, backslash escapes inside double quotes, an unquoted
  // value, and a file with no PRETTY_NAME, which yields an empty name.
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\$x\"\n", "Say \"hi\" $x"},
      {"PRETTY_NAME=Plain\n", "Plain"},
      {"NAME=Only\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(linuxos::PrettyNameFromOsRelease(c.text), c.name) << c.text;

  OsFacts facts = Platform::Current().GetOsFacts();
  EXPECT_FALSE(facts.windows);
  // The reported major version is 10 on Linux, which the test's name ties to choosing no older
  // Windows path.
  EXPECT_EQ(facts.major, 10u);
  EXPECT_FALSE(facts.name.empty());
  EXPECT_EQ(facts.is64BitOs, sizeof(void*) == 8) << "this build runs natively";
}

TEST(OsFacts, ScreenSizeNeedsADisplay) {
  int width = 0, height = 0;
  if (std::getenv("DISPLAY")) {  // under Xvfb
    ASSERT_TRUE(Platform::Current().ScreenSize(&width, &height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
  }
  ScopedEnv noDisplay("DISPLAY", nullptr);
  // With DISPLAY removed ScreenSize must fail, whether or not a display was present before.
  EXPECT_FALSE(Platform::Current().ScreenSize(&width, &height));
}

TEST(MachineFacts, RouteLookupPicksTheLongestPrefixThenTheLowestMetric) {
  // Rows follow the kernel route table layout; down0 has none of the flags the other rows carry,
  // so its exact host route must be ignored.
  const std::string table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
      "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t0000FFFF\t0\t0\t0\n"
      "tun0\t00000008\t00000000\t0001\t0\t0\t50\t000000FF\t0\t0\t0\n"
      "down0\t08080808\t00000000\t0000\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n";
  const uint32_t google = 0x08080808, lan = 0xC0A80105, other = 0x01020304;
  EXPECT_EQ(linuxos::RouteInterface(table, google), "tun0") << "8.0.0.0/8 beats the default; a down route counts not";
  EXPECT_EQ(linuxos::RouteInterface(table, lan), "eth0");
  EXPECT_EQ(linuxos::RouteInterface(table, other), "eth0") << "default route of the lowest metric";
  // A header with no rows yields no interface.
  EXPECT_EQ(linuxos::RouteInterface("Iface\tDestination\n", google), "");

  EXPECT_EQ(linuxos::ParseHardwareAddress("02:42:ac:11:00:02"),
            (std::array<uint8_t, 6>{0x02, 0x42, 0xAC, 0x11, 0x00, 0x02}));
  // An all-zero address, five or seven octets, empty text and non-hex digits are each refused.
  for (const char* bad : {"00:00:00:00:00:00", "02:42:ac:11:00", "02:42:ac:11:00:02:03", "", "zz:42:ac:11:00:02"})
    EXPECT_FALSE(linuxos::ParseHardwareAddress(bad)) << bad;
}

TEST(MachineFacts, VolumeSerialAndGuids) {
  EXPECT_EQ(linuxos::SerialFromIdentity("1234-ABCD"), 0x1234ABCDu) << "a FAT id is its serial";
  EXPECT_EQ(linuxos::SerialFromIdentity("1b2c3d4e-5f60-4a1b-9c2d-3e4f5a6b7c8d"), 0x1b2c3d4eu);
  EXPECT_EQ(linuxos::SerialFromIdentity("d5f1e3a2b4c6478899aabbccddeeff00"), 0xd5f1e3a2u);
  // Text that is not hex still gives a serial that is the same for equal input and differs for
  // different input.
  EXPECT_EQ(linuxos::SerialFromIdentity("not-hex"), linuxos::SerialFromIdentity("not-hex"));
  EXPECT_NE(linuxos::SerialFromIdentity("not-hex"), linuxos::SerialFromIdentity("not-hey"));

  auto& os = Platform::Current();
  const std::string identity = os.RootVolumeIdentity();
  // VolumeSerial exists exactly when the root volume has an identity, and then equals
  // SerialFromIdentity of that identity.
  EXPECT_EQ(os.VolumeSerial().has_value(), !identity.empty());
  if (!identity.empty()) {
    EXPECT_EQ(*os.VolumeSerial(), linuxos::SerialFromIdentity(identity));
  }

  std::set<std::array<uint8_t, 16>> seen;
  for (int i = 0; i < 100; ++i) {
    auto guid = os.NewGuid();
    // Version nibble 4 in byte 6 and variant bits 10 in byte 8 mark a random RFC 4122 GUID; 100
    // distinct values show that none repeated.
    EXPECT_EQ(guid[6] >> 4, 4);
    EXPECT_EQ(guid[8] >> 6, 2);
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Network, LoopbackHostsCountAsReachable) {
  struct Case { const char* input; const char* host; bool local; };
  const Case cases[] = {
      {"http://127.0.0.1:8080/pkg.exe", "127.0.0.1", true},
      {"https://user@localhost/x?y", "localhost", true},
      {"http://[::1]:9000/", "::1", true},
      {"::1", "::1", true},
      {"127.0.0.1", "127.0.0.1", true},
      {"http://192.0.2.1/x", "192.0.2.1", false},  // TEST-NET: never ours
      {"", "", false},
  };
  for (const Case& c : cases) {
    // HostOf drops the scheme, user, port, path, query and IPv6 brackets, and a bare address is
    // its own host.
    EXPECT_EQ(linuxos::HostOf(c.input), c.host) << c.input;
    EXPECT_EQ(linuxos::HostIsThisMachine(c.input), c.local) << c.input;
  }
  // A loopback host counts as reachable, per the test's name, even on port 1.
  EXPECT_TRUE(Platform::Current().IsNetworkAlive("http://127.0.0.1:1/"));
}

// Fake desktop helpers on $PATH that record their arguments and answer with a chosen code.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = testsupport::MakeTempDir("bin");
    // The fake folder comes first so fakes shadow real helpers, while /usr/bin and /bin still
    // supply the sh the fakes run under.
    path_ = std::make_unique<ScopedEnv>("PATH", (bin_ + ":/usr/bin:/bin").c_str());
  }
  void FakeHelper(const std::string& name, int code) {
    const std::string script = bin_ + "/" + name;
    // The script appends each argument on its own line to NAME.log and exits with code; the log
    // survives a later FakeHelper of the same name, which only rewrites the script.
    testsupport::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + bin_ + "/" +
                                       name + ".log\"\nexit " + std::to_string(code) + "\n");
    Platform::Current().SetExecutable(script);
  }
  std::string Log(const std::string& name) { return testsupport::ReadFile(bin_ + "/" + name + ".log"); }

  std::string bin_;
  std::unique_ptr<ScopedEnv> path_;
};

TEST_F(ShellTest, OpenWithDefaultAppPassesOneArgumentAndItsResult) {
  auto& os = Platform::Current();
  {
    // Only the (still empty) fake folder: a real xdg-open, which scripts/setup installs, would
    // try to open the address with whatever the desktop offers.
    ScopedEnv onlyFakes("PATH", bin_.c_str());
    EXPECT_FALSE(os.OpenWithDefaultApp("https://example.com/")) << "no xdg-open on the path";
  }
  FakeHelper("xdg-open", 0);
  // Spaces, a semicolon and $( ) reach the helper as one unchanged argument, and "-rf" arrives as
  // "./-rf", as the log check below shows.
  EXPECT_TRUE(os.OpenWithDefaultApp("https://example.com/a b;$(x)"));
  EXPECT_TRUE(os.OpenWithDefaultApp("-rf"));
  EXPECT_EQ(Log("xdg-open"), "https://example.com/a b;$(x)\n./-rf\n");
  FakeHelper("xdg-open", 4);
  // A nonzero exit within the wait is reported as failure.
  EXPECT_FALSE(os.OpenWithDefaultApp("/nowhere"));
}

TEST_F(ShellTest, ShowInFileManagerAsksTheFileManagerElseOpensTheFolder) {
  auto& os = Platform::Current();
  FakeHelper("gdbus", 0);
  EXPECT_TRUE(os.ShowInFileManager("/home/u/Desktop/it's a file.apk"));
  // The apostrophe and spaces arrive percent-encoded as %27 and %20 inside the single bracketed
  // URI argument.
  EXPECT_NE(Log("gdbus").find("\n['file:///home/u/Desktop/it%27s%20a%20file.apk']\n"), std::string::npos) << Log("gdbus");

  FakeHelper("gdbus", 1);
  FakeHelper("xdg-open", 0);
  // When gdbus exits nonzero, the containing folder is opened through xdg-open instead.
  EXPECT_TRUE(os.ShowInFileManager("/home/u/Desktop/x.apk"));
  EXPECT_EQ(Log("xdg-open"), "/home/u/Desktop\n");
  // A relative path is refused before any helper runs.
  EXPECT_FALSE(os.ShowInFileManager("relative/x.apk"));
}

}  // namespace
}  // namespace platform
