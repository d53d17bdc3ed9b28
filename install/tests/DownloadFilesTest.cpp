// Names and places of the downloaded files, stale leftovers, the request counter and the
// choice of source.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "install/tests/FlowFixture.h"
#include "platform/Platform.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"

namespace install::testing {
namespace {

namespace fs = std::filesystem;

// Each test builds its flow with MakeFlow, optionally with label overrides, and feeds a server
// answer with LoadServerConfig.
class DownloadFilesTest : public FlowFixture {};

// getPackageFileName(true) puts the server version before the extension, and false puts a fixed
// stamp there. The folder is the base name under the desktop for an .apk and under the temp folder
// otherwise.
TEST_F(DownloadFilesTest, FileNamesAndFoldersFollowTheLabelUrl) {
  struct Case {
    std::string labelUrl, serverVersion;
    std::string base, versionName, stampName;
    bool onDesktop;
  };
  // Worked long-version case: 300 bytes are cut to 234, so "Brindle_" (8) + 234 + ".exe" (4) =
  // 246, and 246 + ".xml.part" (9) = 255.
  const std::vector<Case> cases = {
      // two dots: the folder keeps the name alone, the file keeps the version tag too
      {"https://h.example.com/pkg/Brindle.v2.exe", "3.1", "Brindle", "Brindle.v2_3.1.exe",
       "Brindle.v2_20260102030405006.exe", false},
      // no "/": the whole text names the file, the product name the folder
      {"Brindle_setup.exe", "3.1", "Brindle", "Brindle_setup_3.1.exe", "Brindle_setup_20260102030405006.exe", false},
      // the extension counts in any case, and only the path: a CDN token changes nothing
      {"https://h.example.com/Brindle.EXE", "3.1", "Brindle", "Brindle_3.1.exe", "Brindle_20260102030405006.exe", false},
      {"https://h.example.com/d/BrindleSetup.exe?v=2.1&p=/x/y#top", "3.1", "BrindleSetup", "BrindleSetup_3.1.exe",
       "BrindleSetup_20260102030405006.exe", false},
      {"https://h.example.com/Brindle.apk?for=setup.exe", "3.1", "Brindle", "Brindle_3.1.apk",
       "Brindle_20260102030405006.apk", true},
      // a server version cannot move the package out of its folder
      {"https://h.example.com/Brindle.exe", "../../etc/x", "Brindle", "Brindle_.._.._etc_x.exe",
       "Brindle_20260102030405006.exe", false},
      // a server version too long for a file name is cut, leaving room for ".xml.part"
      {"https://h.example.com/Brindle.exe", std::string(300, 'v'), "Brindle",
       "Brindle_" + std::string(242 - 8, 'v') + ".exe", "Brindle_20260102030405006.exe", false},
  };
  platform::Platform& os = platform::Platform::Current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labelUrl);
    MakeFlow({{"Extra_download_url", c.labelUrl}});
    LoadServerConfig(c.labelUrl, c.serverVersion);
    EXPECT_EQ(flow_->getFolderBaseName(), c.base);
    EXPECT_EQ(flow_->getPackageFileName(true), c.versionName);
    EXPECT_EQ(flow_->getPackageFileName(false), c.stampName);
    const std::string folder = (c.onDesktop ? os.DesktopFolder() : os.TempFolder()) + "/" + c.base;
    EXPECT_EQ(flow_->downloadFolder(), folder);
    EXPECT_TRUE(os.IsFolder(folder));
    const PackageFiles files = flow_->getPackageFiles();
    EXPECT_EQ(files.package, folder + "/" + c.versionName);
    // The task info and the MD5 side file sit beside the package, named as the package plus ".xml"
    // and ".db".
    EXPECT_EQ(files.taskInfo, files.package + ".xml");
    EXPECT_EQ(files.md5Side, files.package + ".db");
  }
}

// A folder at the expected name is used only when it is a real folder this user owns. Otherwise a
// new private folder, named with a "." suffix, is made instead.
TEST_F(DownloadFilesTest, AFolderThatIsNotOursGivesWayToAFreshPrivateOne) {
  platform::Platform& os = platform::Platform::Current();
  const std::string expected = os.TempFolder() + "/Brindle_setup";
  struct Case {
    const char* name;
    std::function<void()> plant;  // what stands at the expected name
    bool expectedUsed;
  };
  // A planted link points to this folder, and it must stay empty.
  const std::string elsewhere = testsupport::MakeTempDir("planted");
  const std::vector<Case> cases = {
      {"nothing yet", [] {}, true},
      {"our own folder, open to all", [&] {
         fs::create_directories(expected);
         // Open permissions alone do not disqualify our own folder; the final check expects them
         // narrowed to the owner.
         fs::permissions(expected, fs::perms::all);
       }, true},
      {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere, expected); }, false},
      {"a file", [&] { testsupport::WriteFile(expected, "x"); }, false},
      {"another user's folder", [&] {
         fs::create_directories(expected);
         // Only root can hand the folder to another uid. Run as an ordinary user, the folder stays
         // its own, so the case then expects it to be used.
         if (::geteuid() == 0) ::chown(expected.c_str(), 65534, 65534);
       }, ::geteuid() != 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with nothing at the expected name, so one plant cannot leak into the next.
    fs::remove_all(expected);
    c.plant();
    MakeFlow();
    LoadServerConfig("https://downloads.example.com/brindle/Brindle_setup.exe");
    std::string folder;
    ASSERT_TRUE(flow_->prepareTempDownloadFolder(&folder));
    if (c.expectedUsed) {
      EXPECT_EQ(folder, expected);
    } else {
      EXPECT_EQ(folder.rfind(expected + ".", 0), 0u) << folder;
    }
    // symlink_status reads the entry itself rather than a link target, so a link left in place
    // would fail here.
    EXPECT_EQ(fs::symlink_status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(flow_->downloadFolder(), folder) << "the window's folder and its log go there too";
    EXPECT_EQ(flow_->getPackageFiles().package, folder + "/Brindle_setup_2.0.0.1.exe");
    EXPECT_EQ(flow_->getLogFilePath(), folder + "/Brindle_setup_20260102030405006.log");
    std::string again;
    ASSERT_TRUE(flow_->prepareTempDownloadFolder(&again));
    EXPECT_EQ(again, folder) << "the stand-in keeps the partial download for Try again";
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
  fs::remove_all(expected);
}

// The side file holds "<version>###<md5>". The package and its task info survive only when the
// version is the server's and the digest still matches the package on disk.
TEST_F(DownloadFilesTest, StaleFileCheckKeepsOnlyAPackageThatStillMatches) {
  const std::string good = "the complete package";
  const std::string goodMd5 = Md5Hex(good);
  struct Case {
    const char* name;
    std::string side;     // content of the MD5 side file; empty: no side file
    std::string package;  // what is on disk
    bool kept;
  };
  // This upper-case copy shows that the digest comparison ignores letter case.
  std::string upper = goodMd5;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::vector<Case> cases = {
      {"same version, digest in upper case", "2.0.0.1###" + upper, good, true},
      {"same version, package changed since", "2.0.0.1###" + goodMd5, "the complete packagX", false},
      {"other version", "2.0.0.0###" + goodMd5, good, false},
      {"digest of another file", "2.0.0.1###" + Md5Hex("other"), good, false},
      {"no separator", "2.0.0.1" + goodMd5, good, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFlow();
    LoadServerConfig("https://downloads.example.com/brindle/Brindle_setup.exe", "2.0.0.1", goodMd5);
    const PackageFiles files = flow_->getPackageFiles();
    testsupport::WriteFile(files.package, c.package);
    testsupport::WriteFile(files.taskInfo, "<tasks/>");
    testsupport::WriteFile(files.md5Side, c.side + "\n");
    flow_->checkStaleFiles();
    platform::Platform& os = platform::Platform::Current();
    EXPECT_EQ(os.FileExists(files.package), c.kept);
    EXPECT_EQ(os.FileExists(files.taskInfo), c.kept);
    // The side file is removed in every case, whether or not the package is kept.
    EXPECT_FALSE(os.FileExists(files.md5Side));
  }

  // Without a side file a partial download stays for the engine to resume.
  const PackageFiles files = flow_->getPackageFiles();
  // The last loop pass removed the side file, so this check runs without one.
  testsupport::WriteFile(files.package, "part");
  testsupport::WriteFile(files.taskInfo, "<tasks/>");
  flow_->checkStaleFiles();
  EXPECT_TRUE(platform::Platform::Current().FileExists(files.package));
  EXPECT_TRUE(platform::Platform::Current().FileExists(files.taskInfo));
}

// The counter is a decimal string in HKLM under the uninstall key plus the product name. A missing
// or unreadable value counts as 0.
TEST_F(DownloadFilesTest, RequestCounterCountsInDecimalUnderOneKey) {
  MakeFlow();
  LoadServerConfig("https://downloads.example.com/brindle/Brindle_setup.exe");
  configure_.Software_name = "Brindle\\..\\Other";  // one key, not a walk up the tree
  std::string text;
  EXPECT_FALSE(flow_->readRequestCounter(&text));
  EXPECT_FALSE(flow_->isForbidCDN());
  EXPECT_TRUE(flow_->incrementRequestCounter());
  ASSERT_TRUE(flow_->readRequestCounter(&text));
  EXPECT_EQ(text, "1");
  // Each pair writes a raw value, increments it and reads it back.
  for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{{"9", "10"}, {"10", "11"}, {"junk", "1"}}) {
    ASSERT_TRUE(flow_->writeRequestCounter(from));
    flow_->incrementRequestCounter();
    flow_->readRequestCounter(&text);
    EXPECT_EQ(text, to) << from;
  }
  // The backslashes in the name became "_", giving one key "Brindle_.._Other". The last pass
  // ("junk") left "1" there.
  auto stored = platform::Platform::Current().RegReadString(
      platform::Hive::LocalMachine, std::string(InstallFlow::kUninstallKey) + "Brindle_.._Other",
      InstallFlow::kRequestCounterValue);
  EXPECT_EQ(stored.value_or(""), "1");

  // Above 3 the CDN is "forbidden" in the log only; the choice of URL is unchanged.
  flow_->writeRequestCounter("4");
  EXPECT_TRUE(flow_->isForbidCDN());
  // The CDN candidate is still skipped and the second one chosen, just as without the flag.
  EXPECT_EQ(flow_->checkRemotePath({"https://cdn.example.com/a.exe", "https://h.example.com/a.exe"}),
            "https://h.example.com/a.exe");
  EXPECT_TRUE(log_.contains(" isForbidCDN: 1"));
  EXPECT_TRUE(log_.contains(" UrlUsed: https://h.example.com/a.exe"));
}

// A host without "cdn" in its name is refused too, and an empty list fails the same way.
TEST_F(DownloadFilesTest, CheckRemotePathRefusesCdnHostsAnywhere) {
  MakeFlow();
  LoadServerConfig("https://downloads.example.com/brindle/Brindle_setup.exe");
  EXPECT_EQ(flow_->checkRemotePath({"https://files.dl.example.com/a.exe"}), "");
  EXPECT_EQ(flow_->checkRemotePath({}), "");
  EXPECT_EQ(log_.startingWith(" checkRemotePath fail: ").size(), 2u);
  EXPECT_TRUE(log_.contains(" checkRemotePath fail: -1"));
}

// Wraps the current platform and changes only the reported OS facts, to Windows 6.1, which makes
// the flow probe hpwin links.
class Windows7 : public platform::PlatformWrapper {
 public:
  Windows7() : PlatformWrapper(&platform::Platform::Current()) {}
  platform::OsFacts GetOsFacts() override {
    platform::OsFacts facts;
    facts.windows = true;
    facts.major = 6;
    facts.minor = 1;
    return facts;
  }
};

TEST_F(DownloadFilesTest, OlderWindowsFallsBackFromAMissingHpwinLink) {
  MakeFlow({{"Download_url", "https://cdn.example.com/Brindle.exe"},
            {"Extra_download_url", "https://h.example.com/Brindle_setup.exe"}});
  const std::string hpwin = "https://h.example.com/Brindle_hpwin.exe";
  // On this platform the OS never counts as an older Windows: no probe.
  EXPECT_EQ(flow_->checkOlderWindowsLink(hpwin), hpwin);
  EXPECT_TRUE(transfer_.probedUrls.empty());

  Windows7 windows7;
  // The wrapper serves the flow's platform calls until the end of this scope.
  platform::ScopedPlatform scoped(&windows7);
  transfer_.probeStatus = 200;
  EXPECT_EQ(flow_->checkOlderWindowsLink(hpwin), hpwin);
  transfer_.probeStatus = 404;
  // Download_url is a CDN link and is skipped, so Extra_download_url becomes the fallback.
  EXPECT_EQ(flow_->checkOlderWindowsLink(hpwin), "https://h.example.com/Brindle_setup.exe");
  EXPECT_TRUE(log_.contains(" Curl check win78 link, http code is 404, curl code is 0"));
  EXPECT_TRUE(log_.contains(" UrlUsed change to: https://h.example.com/Brindle_setup.exe"));
  // A link without "_hpwin.exe" is returned as it is and never probed.
  EXPECT_EQ(flow_->checkOlderWindowsLink("https://h.example.com/other.exe"), "https://h.example.com/other.exe");
  // The two probes are the 200 call and the 404 call.
  EXPECT_EQ(transfer_.probedUrls.size(), 2u);
}

}  // namespace
}  // namespace install::testing
