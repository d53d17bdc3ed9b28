#include "core/OsInfo.h"

#include <gtest/gtest.h>

#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"

namespace core {
namespace {

using platform::OsFacts;

struct FakeOs : platform::PlatformWrapper {
  using PlatformWrapper::PlatformWrapper;
  OsFacts GetOsFacts() override { return facts; }
  uint16_t UserUiLanguage() override { return language; }
  OsFacts facts;
  uint16_t language = 1033;
};

OsFacts Windows(uint32_t major, uint32_t minor, uint32_t productType = 1) {
  OsFacts facts;
  facts.windows = true;
  facts.major = major;
  facts.minor = minor;
  facts.productType = productType;
  return facts;
}

TEST(GetOsVersionName, NamesEveryWindowsAndLinux) {
  FakeOs os(&platform::Platform::Current());
  platform::ScopedPlatform scoped(&os);
  struct Case { OsFacts facts; float version; const char* name; };
  OsFacts nt4 = Windows(4, 0), win95 = Windows(4, 0), xp64 = Windows(5, 2), r2 = Windows(5, 2, 3);
  win95.ntPlatform = false;
  r2.serverR2 = true;
  OsFacts server2003 = Windows(5, 2, 3);
  OsFacts linux;
  linux.name = "Debian GNU/Linux 12 (bookworm)";
  const Case cases[] = {
      {linux, 10, "Debian GNU/Linux 12 (bookworm)"},
      {Windows(10, 0), 10, "Windows 10"},
      {Windows(6, 3), 8.1f, "Windows 8.1"},
      {Windows(6, 2), 8, "Windows 8"},
      {Windows(6, 2, 3), 8, "Windows Server 2012"},
      {Windows(6, 1), 7, "Windows 7"},
      {Windows(6, 1, 2), 7, "Windows Server 2008 R2"},
      {Windows(6, 0), 6, "Windows Vista"},
      {Windows(6, 0, 3), 6, "Windows Server 2008"},
      {xp64, 5, "Windows XP Professional x64 Edition"},
      {r2, 5, "Windows Server 2003 R2"},
      {server2003, 5, "Windows Server 2003"},
      {Windows(5, 1), 4, "Windows XP"},
      {Windows(5, 0), 3, "Windows 2000"},
      {Windows(4, 90), 2, "Microsoft Windows Me"},
      {Windows(4, 10), 1, "Windows 98"},
      {nt4, 0, "Windows NT 4.0"},
      {win95, 0, "Windows 95"},
      {Windows(6, 4), -1, ""},    // unlisted minor: number unchanged
      {Windows(3, 51), -1, "Error"},
  };
  for (const Case& c : cases) {
    os.facts = c.facts;
    float version = -1;
    EXPECT_EQ(GetOsVersionName(&version), c.name) << c.facts.major << "." << c.facts.minor;
    EXPECT_FLOAT_EQ(version, c.version) << c.facts.major << "." << c.facts.minor;
  }
}

TEST(GetOsVersionName, Windows11ComesFromTheBuildInTheRegistry) {
  FakeOs os(&platform::Platform::Current());
  platform::ScopedPlatform scoped(&os);
  os.facts = Windows(10, 0);
  auto& store = platform::Platform::Current();
  const std::string key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  const std::string wow = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion";
  float version = 0;
  EXPECT_FALSE(IsWindows11()) << "no key: false";

  ASSERT_TRUE(store.RegWriteString(platform::Hive::LocalMachine, key, "CurrentBuildNumber", "22000"));
  EXPECT_EQ(GetOsVersionName(&version), "Windows 11");
  EXPECT_FLOAT_EQ(version, 11);
  ASSERT_TRUE(store.RegWriteString(platform::Hive::LocalMachine, key, "CurrentBuild", "19045"));
  EXPECT_EQ(GetOsVersionName(&version), "Windows 10") << "CurrentBuild comes first";
  EXPECT_FLOAT_EQ(version, 10);
  ASSERT_TRUE(store.RegCreateKey(platform::Hive::LocalMachine, wow));
  EXPECT_FALSE(IsWindows11()) << "the WOW6432Node key, when present, is the one read";
  ASSERT_TRUE(store.RegWriteString(platform::Hive::LocalMachine, wow, "CurrentBuild", "22631"));
  EXPECT_TRUE(IsWindows11());
}

TEST(GetUILanguageName, TableAndHexFallback) {
  FakeOs os(&platform::Platform::Current());
  platform::ScopedPlatform scoped(&os);
  EXPECT_EQ(UILanguageNameCount(), 143u);
  struct Case { uint16_t langId; const char* name; };
  const Case cases[] = {
      {2052, "Chinese_PRC"},         {1047, "0x0417_0x0417"}, {0, "Neutral_Neutral"},
      {1044, "Norwegian_Norway (Bokm?l)"}, {20490, "Spanish_Puerto Rico"}, {2055, "German_Switzerland"},
      {65535, "0xffff_0xffff"},
  };
  for (const Case& c : cases) {
    os.language = c.langId;
    EXPECT_EQ(GetUILanguageName(), c.name) << c.langId;
  }
}

TEST(OsInfo, Wow64AnswersTheBitnessOfTheOsAndTheFirewallRefusesHonestly) {
  FakeOs os(&platform::Platform::Current());
  platform::ScopedPlatform scoped(&os);
  os.facts.is64BitOs = false;
  EXPECT_FALSE(IsWow64());
  os.facts.is64BitOs = true;
  EXPECT_TRUE(IsWow64());

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(AuthorizeInFirewall("/opt/brindle/Brindle"), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "CoCreateInstance failed: 0x80040154\nWindowsFirewallInitialize failed: 0x80040154\n");
}

}  // namespace
}  // namespace core
