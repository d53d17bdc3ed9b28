#include "telemetry/weblog/MachineFacts.h"

#include <gtest/gtest.h>

#include "platform/PlatformWrapper.h"
#include "telemetry/RunFacts.h"

namespace telemetry {
namespace {

class FakeMachine : public platform::PlatformWrapper {
 public:
  FakeMachine() : PlatformWrapper(&platform::Platform::Current()) {}
  std::string RootVolumeIdentity() override { return identity; }
  std::optional<uint32_t> VolumeSerial() override { return serial; }
  std::optional<std::array<uint8_t, 6>> BestRouteAdapterAddress() override { return adapter; }
  std::array<uint8_t, 16> NewGuid() override { return guid; }

  std::string identity;
  std::optional<uint32_t> serial;
  std::optional<std::array<uint8_t, 6>> adapter;
  std::array<uint8_t, 16> guid{};
};

TEST(MachineFacts, UidIsMd5OfTheVolumeIdentityAndEmptyOnFailure) {
  FakeMachine m;
  m.identity = "";
  EXPECT_EQ(weblog::MachineUid(m), "");
  m.identity = "\\\\?\\Volume{abc}\\";  // Windows form: the text between the braces
  EXPECT_EQ(weblog::MachineUid(m), "900150983cd24fb0d6963f7d28e17f72");  // md5("abc")
  m.identity = "abc";  // the Linux file-system UUID as it is
  EXPECT_EQ(weblog::MachineUid(m), "900150983cd24fb0d6963f7d28e17f72");
  m.identity = "Volume{abc";
  EXPECT_EQ(weblog::MachineUid(m), "");
}

TEST(MachineFacts, SessionIdHasMixedCaseGroups) {
  FakeMachine m;
  m.guid = {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0xAB, 0xCD, 0xEF, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x0A};
  const std::string id = weblog::NewSessionId(m);
  EXPECT_EQ(id, "ABCDEF012345abcdEFAABBCCDDEEFF0A");
  EXPECT_EQ(id.size(), 32u);
}

TEST(MachineFacts, ClientIdJoinsSerialAndAdapterEitherMayBeMissing) {
  FakeMachine m;
  m.serial = 0x0ABC1234;
  m.adapter = std::array<uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  EXPECT_EQ(weblog::ClientId(m), "ABC1234001A2B3C4D5E");
  m.serial.reset();
  EXPECT_EQ(weblog::ClientId(m), "001A2B3C4D5E");
  m.serial = 0x1F;
  m.adapter.reset();
  EXPECT_EQ(weblog::ClientId(m), "1F");
}

TEST(MachineFacts, OsVersionTextByWindowsVersion) {
  struct Case { uint32_t major, minor, build, type; bool x64; const char* text; } cases[] = {
      {10, 0, 22000, 1, true, "Windows 11 x64"},
      {10, 0, 19045, 1, true, "Windows 10 x64"},
      {10, 0, 19045, 3, true, "Windows Server 2016 Technical Preview x64"},
      {6, 0, 6000, 1, false, "Windows Vista x32"},
      {6, 0, 6000, 2, false, "Windows Server 2008 x32"},
      {6, 2, 9200, 1, true, "Windows 8 x64"},
      {5, 2, 0, 1, true, "Windows XP Professional x64 Edition x64"},
      {5, 2, 0, 3, false, "Windows Server 2003 x32"},
      {7, 0, 0, 1, true, "unknown OperatingSystem. x64"},
  };
  for (const Case& c : cases) {
    platform::OsFacts f;
    f.windows = true;
    f.major = c.major, f.minor = c.minor, f.build = c.build, f.productType = c.type, f.x64Processor = c.x64;
    EXPECT_EQ(weblog::OsVersionText(f), c.text);
  }
  platform::OsFacts linux;
  linux.name = "Debian GNU/Linux 12 (bookworm)";
  EXPECT_EQ(weblog::OsVersionText(linux), "Debian GNU/Linux 12 (bookworm) x64");
}

TEST(RunFacts, UiLanguageSplitsAtTheFirstUnderscore) {
  std::string language, country;
  SplitUiLanguageName("Spanish_Spain (Traditional sort)", &language, &country);
  EXPECT_EQ(language + "|" + country, "Spanish|Spain (Traditional sort)");
  SplitUiLanguageName("Neutral", &language, &country);
  EXPECT_EQ(language + "|" + country, "Unknown|Unknown");
}

}  // namespace
}  // namespace telemetry
