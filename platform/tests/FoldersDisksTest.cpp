/*
 * Tests the folder and disk queries of Platform::Current() against real paths made in temporary
 * folders. Each test makes a fresh base folder through testsupport, so cases do not see each
 * other's files. The folder tests check the results of creating a tree and making a private
 * folder, and the permission bits they leave. The location test checks the sandbox redirections
 * first, then changes environment variables and writes config files to see which source picks the
 * desktop folder. The disk tests ask for free space and for the mount of a path that does not
 * exist yet.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Environment.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;

// lstat reports a symlink itself rather than its target, and the 07777 mask keeps the permission
// bits plus setuid, setgid and sticky. A failed lstat gives 0, so a missing path can never match
// an expected 0700.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(Folders, CreateFolderTreeTellsCreatedExistingAndFailed) {
  auto& os = Platform::Current();
  const std::string base = testsupport::MakeTempDir();
  testsupport::WriteFile(base + "/file", "x");
  struct Case { std::string path; CreateFolderResult result; };
  // The cases depend on their order: the first creates a/b/c, so the second and third find it
  // already there, and a trailing slash names the same folder. A path that is a file, or that goes
  // through one, fails, and so does an empty path.
  const Case cases[] = {
      {base + "/a/b/c", CreateFolderResult::Created},
      {base + "/a/b/c", CreateFolderResult::AlreadyExists},
      {base + "/a/b/", CreateFolderResult::AlreadyExists},
      {base + "/file", CreateFolderResult::Failed},
      {base + "/file/below", CreateFolderResult::Failed},
      {"", CreateFolderResult::Failed},
  };
  for (const Case& c : cases) EXPECT_EQ(os.CreateFolderTree(c.path), c.result) << c.path;
  EXPECT_TRUE(os.IsFolder(base + "/a/b/c"));
}

TEST(Folders, PrivateFolderIsOursAndClosedToOthers) {
  auto& os = Platform::Current();
  const std::string base = testsupport::MakeTempDir();
  // Both fresh and fresh/deeper are missing, so this checks that missing parents are created too
  // and that the final folder gets 0700.
  ASSERT_TRUE(os.EnsurePrivateFolder(base + "/fresh/deeper"));
  EXPECT_EQ(ModeOf(base + "/fresh/deeper"), 0700u);

  fs::create_directory(base + "/open");
  fs::permissions(base + "/open", fs::perms::all);
  // An existing folder that we own and that is open to everyone is accepted and tightened to 0700
  // rather than refused.
  EXPECT_TRUE(os.EnsurePrivateFolder(base + "/open"));
  EXPECT_EQ(ModeOf(base + "/open"), 0700u) << "our own folder is closed, not refused";

  // The link points at a good private folder, yet the link is refused, and so is a plain file at
  // the name.
  fs::create_directory_symlink(base + "/fresh", base + "/link");
  EXPECT_FALSE(os.EnsurePrivateFolder(base + "/link"));
  testsupport::WriteFile(base + "/plain", "x");
  EXPECT_FALSE(os.EnsurePrivateFolder(base + "/plain"));

  // Only root can chown the folder to another uid, so the foreign-owner case runs only then.
  if (::geteuid() == 0) {
    fs::create_directory(base + "/foreign");
    ASSERT_EQ(::chown((base + "/foreign").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(os.EnsurePrivateFolder(base + "/foreign"));
  }
}

TEST(Folders, LocationsFollowTheirRedirections) {
  auto& os = Platform::Current();
  const std::string sandbox = testsupport::SandboxDir();
  EXPECT_EQ(os.DesktopFolder(), sandbox + "/desktop");
  EXPECT_EQ(os.ProgramFilesFolder(), sandbox + "/programs");
  EXPECT_EQ(os.RuntimeFolder(), sandbox + "/runtime");
  EXPECT_EQ(os.TempFolder(), sandbox + "/tmp");
  EXPECT_EQ(os.SettingsFilePath(), sandbox + "/exe/qz_downloader.cfg");

  // Without the redirection the desktop comes from the user's XDG folders.
  const std::string home = testsupport::MakeTempDir("home");
  fs::create_directories(home + "/.config");
  // The redirection variable is cleared, HOME points at an empty temporary home, and
  // XDG_CONFIG_HOME is unset, so the lookup has to use HOME/.config.
  ScopedEnv noRedirect(env::kDesktopDir, nullptr);
  ScopedEnv fakeHome("HOME", home.c_str());
  ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(os.DesktopFolder(), home + "/Desktop");
  // The quoted value has $HOME expanded to the fake home, and the comment line before it must be
  // skipped.
  testsupport::WriteFile(home + "/.config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(os.DesktopFolder(), home + "/Schreibtisch");
  // The settings file is written after user-dirs.dirs is in place, so its DesktopDir wins over the
  // XDG entry.
  testsupport::WriteSettingsFile("[Platform]\nDesktopDir=" + home + "/fromcfg\n");
  EXPECT_EQ(os.DesktopFolder(), home + "/fromcfg") << "the settings file redirects too";
  // The settings file is shared by the sandbox, so it is removed before later tests read it.
  testsupport::RemoveSettingsFile();
}

TEST(Disks, FreeSpaceAndDriveOfAPathNotYetCreated) {
  auto& os = Platform::Current();
  const std::string base = testsupport::MakeTempDir();
  uint64_t available = 0, total = 0;
  // None of not/yet/there exists, yet the query succeeds and reports sizes for the same disk as
  // base.
  ASSERT_TRUE(os.FreeSpace(base + "/not/yet/there", &available, &total));
  EXPECT_GT(total, 0u);
  EXPECT_LE(available, total);

  const std::string drive = os.DriveOf(base + "/not/yet/there");
  EXPECT_EQ(drive, os.DriveOf(base));
  // rfind at position 0 tests for a prefix. Adding "/" stops a mount such as /tmp from matching
  // /tmpfoo, and a root drive uses "/" alone.
  EXPECT_EQ(base.rfind(drive == "/" ? "/" : drive + "/", 0), 0u) << drive << " holds " << base;
  // /proc/self lies under the /proc mount, so the answer is that mount and not the root.
  EXPECT_EQ(os.DriveOf("/proc/self"), "/proc");

  // Every fixed drive must be an existing folder, and its bus type must match the one reported for
  // its root on its own.
  for (const DriveInfo& fixed : os.FixedDrives()) {
    EXPECT_TRUE(os.IsFolder(fixed.root)) << fixed.root;
    EXPECT_EQ(os.DriveBusType(fixed.root), fixed.busType) << fixed.root;
  }
}

}  // namespace
}  // namespace platform
