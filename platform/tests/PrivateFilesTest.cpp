/*
 * Tests the helpers in PrivateFiles for writing, appending, creating and reading files that other
 * users must not be able to redirect or have written. Each test works in its own temporary folder
 * and compares file contents and permission bits after each call. Cases that need a file or folder
 * owned by another user run only when the process is root, because only root can chown it away.
 * The last test checks that CreateFreshPrivateFolder makes a new 0700 folder under TempFolder.
 */
#include "platform/PrivateFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/Platform.h"
#include "testsupport/Sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link's own mode is read and never its target's. The 07777 mask keeps only
// permission and special bits, and 0 means the path could not be examined.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The uid of a user we are not (the tests run as root here; elsewhere they cannot give a
// file away, and the cases that need it are skipped).
constexpr uid_t kOtherUser = 65534;
// chown to another uid needs root, so every case that gives a file or folder away is guarded by
// this check.
bool CanGiveAway() { return ::geteuid() == 0; }

TEST(PrivateFiles, WritesOnlyOurOwnRegularFileAndNeverThroughALink) {
  const std::string dir = testsupport::MakeTempDir("private");
  const std::string victim = dir + "/victim";
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> plant;  // what stands at the name before
    bool written;
  };
  // Each case plants something at a fresh name and says whether WritePrivateFile may write there.
  // The victim file is the one that a write through a link would damage.
  const std::vector<Case> cases = {
      {"nothing yet", [](const std::string&) {}, true},
      {"our own file, open to all", [](const std::string& p) {
         // The old content is longer than "new", so a write that did not truncate would leave old
         // bytes behind.
         testsupport::WriteFile(p, "old content that is longer");
         fs::permissions(p, fs::perms::all);
       }, true},
      {"a link to another file", [&](const std::string& p) { fs::create_symlink(victim, p); }, false},
      {"a dangling link", [&](const std::string& p) { fs::create_symlink(dir + "/made-through-link", p); }, false},
      {"a second hard link", [&](const std::string& p) { fs::create_hard_link(victim, p); }, false},
      {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, false},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The victim is rewritten before each case, so damage from one case cannot be blamed on a
    // later one.
    testsupport::WriteFile(victim, "precious");
    const std::string path = dir + "/file" + std::to_string(++n);
    c.plant(path);
    EXPECT_EQ(WritePrivateFile(path, "new"), c.written);
    EXPECT_EQ(testsupport::ReadFile(victim), "precious");
    // The dangling link points here, so a file appearing at this name would show that the write
    // followed the link.
    EXPECT_FALSE(fs::exists(dir + "/made-through-link"));
    if (c.written) {
      EXPECT_EQ(testsupport::ReadFile(path), "new");
      // A file that was open to everyone ends at 0600, so an existing file of ours gets its
      // permissions tightened, not only a new one.
      EXPECT_EQ(ModeOf(path), 0600u);
      EXPECT_TRUE(AppendPrivateFile(path, "+more"));
      EXPECT_EQ(testsupport::ReadFile(path), "new+more");
    }
  }
  // Appending to a file owned by another uid is refused, and its content is left unchanged.
  if (CanGiveAway()) {
    testsupport::WriteFile(dir + "/foreign", "theirs");
    ASSERT_EQ(::chown((dir + "/foreign").c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_FALSE(AppendPrivateFile(dir + "/foreign", "ours"));
    EXPECT_EQ(testsupport::ReadFile(dir + "/foreign"), "theirs");
  }
  testsupport::WriteFile(dir + "/exists", "x");
  // CreateNew fails on an existing name with a negative return and errno EEXIST, rather than
  // opening the existing file.
  EXPECT_LT(OpenPrivateFile(dir + "/exists", PrivateOpen::CreateNew), 0);
  EXPECT_EQ(errno, EEXIST);
}

TEST(PrivateFiles, FilesOpenedAgainByNameNeedAFolderNobodyElseCanChange) {
  const std::string dir = testsupport::MakeTempDir("byname");
  fs::create_directories(dir + "/open");
  fs::permissions(dir + "/open", fs::perms::all);
  fs::create_directories(dir + "/sticky");
  fs::permissions(dir + "/sticky", fs::perms::all | fs::perms::sticky_bit);
  // PreparePrivateFile is for files that are opened again later by name, so the folder that holds
  // them is checked as well as the file.
  EXPECT_TRUE(PreparePrivateFile(dir + "/ours.log"));
  EXPECT_EQ(ModeOf(dir + "/ours.log"), 0600u);
  EXPECT_TRUE(PreparePrivateFile(dir + "/sticky/ours.log")) << "others cannot replace our entry in a sticky folder";
  // In a folder that others can write without the sticky bit, someone else could remove our entry
  // and put a link there, so it is refused.
  EXPECT_FALSE(PreparePrivateFile(dir + "/open/ours.log")) << "anyone could rename it and plant a link";
  fs::create_symlink(dir + "/ours.log", dir + "/link.log");
  EXPECT_FALSE(PreparePrivateFile(dir + "/link.log"));
  // A folder owned by another uid is refused even though the file name inside it is new.
  if (CanGiveAway()) {
    fs::create_directories(dir + "/theirs");
    ASSERT_EQ(::chown((dir + "/theirs").c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_FALSE(PreparePrivateFile(dir + "/theirs/ours.log"));
  }
}

TEST(PrivateFiles, OnlyFilesNobodyElseCouldHaveWrittenAreTrusted) {
  const std::string dir = testsupport::MakeTempDir("trust");
  struct Case {
    const char* name;
    fs::perms perms;
    bool giveAway;
    FileTrust trust;
  };
  // Group or other write permission makes a file untrusted, while read permission for others does
  // not. Another user's file is refused whatever its mode.
  const Case cases[] = {
      {"ours, readable by all", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::others_read, false, FileTrust::Trusted},
      {"writable by everyone", fs::perms::all, false, FileTrust::WritableByOthers},
      {"writable by the group", fs::perms::owner_all | fs::perms::group_write, false, FileTrust::WritableByOthers},
      {"another user's", fs::perms::owner_read | fs::perms::owner_write, true, FileTrust::ForeignOwner},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases that need another owner are skipped, not failed, when the process cannot chown.
    if (c.giveAway && !CanGiveAway()) continue;
    const std::string path = dir + "/cfg" + std::to_string(++n);
    testsupport::WriteFile(path, "[Settings]\nTestEnv=1\n");
    fs::permissions(path, c.perms);
    if (c.giveAway) {
      ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
    }
    // text starts as "stale", so the check below shows that every non-trusted result clears the
    // output.
    std::string text = "stale";
    EXPECT_EQ(ReadTrustedFile(path, &text), c.trust);
    EXPECT_EQ(text, c.trust == FileTrust::Trusted ? "[Settings]\nTestEnv=1\n" : "");
  }
  std::string text;
  EXPECT_EQ(ReadTrustedFile(dir + "/absent", &text), FileTrust::Missing);
  EXPECT_EQ(ReadTrustedFile(dir, &text), FileTrust::NotAFile);
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  // Opening a FIFO for reading would normally wait for a writer, so the test returning at all
  // shows the open does not block.
  EXPECT_EQ(ReadTrustedFile(dir + "/pipe", &text), FileTrust::NotAFile) << "and the open did not wait for a writer";
}

TEST(PrivateFiles, AFreshPrivateFolderStandsInForOneThatIsNotOurs) {
  auto& os = Platform::Current();
  // The folder is created under TempFolder with the given prefix followed by a dot and a suffix.
  const std::string fresh = os.CreateFreshPrivateFolder("Brindle_setup");
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(fresh.rfind(os.TempFolder() + "/Brindle_setup.", 0), 0u) << fresh;
  EXPECT_EQ(ModeOf(fresh), 0700u);
  // A second call with the same prefix returns a different folder, so each call gets a new one.
  EXPECT_NE(os.CreateFreshPrivateFolder("Brindle_setup"), fresh);
}

}  // namespace
}  // namespace platform
