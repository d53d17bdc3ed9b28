/*
 * These tests cover the SystemUtils helpers: executable-name checks, registry string reads and
 * writes, the subfolder search, file version text, fixed-offset time text, text conversions, and
 * choosing a fixed drive for a path. Most tests run against the real platform and temporary
 * folders. MoveToBestFixedDrive runs against FakeDrives instead, a PlatformWrapper installed
 * through ScopedPlatform for the test's scope, so the test sets the drive list and free space.
 */
#include "core/SystemUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"

namespace core {
namespace {

namespace fs = std::filesystem;

TEST(IsExeName, ShortTextsAndTheExtensionOfThePathInAnyCase) {
  struct Case { const char* text; bool exe; };
  // Per these cases, the extension is taken from the path before any "?" or "#" and compared
  // without case. ".exe" inside a query does not count, "a.exe.zip" is not an exe, and short texts
  // such as "a.b" count whatever their extension.
  const Case cases[] = {
      {"", true}, {"a.b", true}, {"a.exe", true}, {".exe", true}, {"setup.EXE", true}, {"Setup.Exe", true},
      {"Brindle.apk", false}, {"http://h/x.exe?y", true}, {"https://h/BrindleSetup.exe?v=2", true},
      {"https://h/x.exe#frag", true}, {"https://h/app.apk?name=x.exe", false}, {"https://h/a.exe.zip", false},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},  // two UTF-16 units
  };
  for (const Case& c : cases) EXPECT_EQ(IsExeName(c.text), c.exe) << c.text;
}

TEST(RegStrings, RoundTripUnderHklmAndEmptyOnAnyFailure) {
  const std::string key = "SOFTWARE\\Brindle\\Downloader2.5.0";
  EXPECT_EQ(ReadRegString(key, "GA_PC"), "");
  ASSERT_TRUE(WriteRegString(key, "GA_PC", "1"));
  // The key and value name are matched without case. The next line reads through the platform
  // directly to show the value was written to the local-machine hive.
  EXPECT_EQ(ReadRegString("software\\brindle\\downloader2.5.0", "ga_pc"), "1");
  EXPECT_EQ(platform::Platform::Current().RegReadString(platform::Hive::LocalMachine, key, "GA_PC"), "1");
  // 259 characters is the longest value that reads back whole.
  ASSERT_TRUE(WriteRegString(key, "Long", std::string(259, 'x')));
  EXPECT_EQ(ReadRegString(key, "Long").size(), 259u);
  ASSERT_TRUE(WriteRegString(key, "Long", std::string(260, 'x')));
  EXPECT_EQ(ReadRegString(key, "Long"), "") << "does not fit the 260-character buffer";
}

TEST(FindInSubfolders, DepthFirstInNameOrderWithoutFollowingLinks) {
  const std::string root = testsupport::MakeTempDir("product");
  fs::create_directories(root + "/b/deep");
  fs::create_directories(root + "/a/deeper/deepest");
  fs::create_directories(root + "/c");
  testsupport::WriteFile(root + "/target.txt", "not in a subfolder");
  testsupport::WriteFile(root + "/a/deeper/deepest/target.txt", "1");
  testsupport::WriteFile(root + "/b/target.txt", "2");
  fs::create_directory_symlink(root, root + "/c/loop");

  // "a" is searched before "b", and the search descends all the way into a/deeper/deepest before
  // it looks at b, so that match wins. The root's own target.txt is not a subfolder match.
  EXPECT_EQ(FindInSubfolders(root + "/", "target.txt"), root + "/a/deeper/deepest/target.txt");
  EXPECT_EQ(FindInSubfolders(root, "deep"), root + "/b/deep") << "folders are found too";
  EXPECT_EQ(FindInSubfolders(root + "/", "missing"), "") << "and the link back to the root ends";
  EXPECT_EQ(FindInSubfolders(root + "/c/", "target.txt"), root + "/c/loop/target.txt");
  EXPECT_EQ(FindInSubfolders(root + "/nope/", "target.txt"), "");
}

TEST(GetFileVersionText, OwnVersionFromTheBuild) {
  auto& os = platform::Platform::Current();
  EXPECT_EQ(GetFileVersionText(os.OwnExecutablePath()), "1.0.0.1");
  const std::string other = testsupport::MakeTempDir() + "/other.exe";
  testsupport::WriteFile(other, "MZ");
  EXPECT_EQ(GetFileVersionText(other), "");
  EXPECT_EQ(GetFileVersionText(""), "");
}

TEST(GetChinaTimeText, EightHoursEastWithoutDaylightSaving) {
  struct Case { int64_t unix; const char* text; };
  const Case cases[] = {
      {0, "1970-01-01 08:00:00"},
      {1709225999, "2024-03-01 00:59:59"},   // 2024-02-29 16:59:59 UTC, a leap day
      {1719792000, "2024-07-01 08:00:00"},   // summer: still +8
      {1735660800, "2025-01-01 00:00:00"},   // 2024-12-31 16:00 UTC crosses the year
      {-28800, "1970-01-01 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChinaTimeTextOf(c.unix), c.text) << c.unix;
  // "YYYY-MM-DD hh:mm:ss" is 19 characters.
  EXPECT_EQ(GetChinaTimeText().size(), 19u);
}

TEST(TextConversions, WholeTextWithInvalidBytesRepaired) {
  const std::string text = "Zh\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80";
  EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
  EXPECT_EQ(Utf8ToWide(text).size(), 7u) << "the emoji is a surrogate pair";
  EXPECT_EQ(Utf8ToWide(""), u"");
  // An invalid byte becomes the three-byte UTF-8 replacement character, and the bytes around it
  // are kept.
  EXPECT_EQ(AnsiToUtf8(std::string("a\xFF" "b", 3)), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(AnsiToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3)) << "the whole text, past a NUL";
}

struct FakeDrives : platform::PlatformWrapper {
  using PlatformWrapper::PlatformWrapper;
  // A path belongs to the first non-root key, in the map's sorted order, that prefixes it followed
  // by "/". Any other path belongs to "/".
  std::string DriveOf(const std::string& path) override {
    for (const auto& [root, free] : freeBytes)
      if (root != "/" && path.rfind(root + "/", 0) == 0) return root;
    return "/";
  }
  std::vector<platform::DriveInfo> FixedDrives() override { return drives; }
  // Unknown roots fail. The total is reported equal to the available bytes.
  bool FreeSpace(const std::string& path, uint64_t* available, uint64_t* total) override {
    auto found = freeBytes.find(path);
    if (found == freeBytes.end()) return false;
    if (available) *available = found->second;
    if (total) *total = found->second;
    return true;
  }
  std::vector<platform::DriveInfo> drives;
  std::map<std::string, uint64_t> freeBytes;
};

TEST(MoveToBestFixedDrive, TakesTheNonUsbDriveWithMostSpace) {
  FakeDrives fake(&platform::Platform::Current());
  platform::ScopedPlatform scoped(&fake);
  fake.freeBytes = {{"/", 10}, {"/data", 500}, {"/media/stick", 9000}, {"/big", 400}};
  // The second number of each entry is the bus type. The USB stick has the most space but is
  // excluded, so "/data" (500) beats "/big" (400) and "/" (10).
  fake.drives = {{"/", 11}, {"/data", 17}, {"/media/stick", platform::kBusTypeUsb}, {"/big", 11}};
  std::string path = "/opt/Brindle";
  MoveToBestFixedDrive(path);
  // The path on "/" is re-rooted by prefixing the chosen drive, so "/opt/Brindle" becomes
  // "/data/opt/Brindle". From "/big", that drive's root is replaced instead.
  EXPECT_EQ(path, "/data/opt/Brindle");
  MoveToBestFixedDrive(path);
  EXPECT_EQ(path, "/data/opt/Brindle") << "already on the best drive";
  std::string fromOther = "/big/apps/Brindle";
  MoveToBestFixedDrive(fromOther);
  EXPECT_EQ(fromOther, "/data/apps/Brindle");

  fake.drives.clear();
  std::string unchanged = "/opt/Brindle";
  MoveToBestFixedDrive(unchanged);
  EXPECT_EQ(unchanged, "/opt/Brindle") << "no fixed drive: the path stays";
  EXPECT_EQ(GetDriveBusType(""), 0u);
}

}  // namespace
}  // namespace core
