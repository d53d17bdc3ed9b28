// Before an install: the product not running, room on the disks, the install folder.
#include "install/tests/FlowFixture.h"
#include "platform/Platform.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"

namespace install::testing {
namespace {

constexpr uint64_t kGB = 1000ull * 1000 * 1000;

// Two drives chosen by path prefix: the temporary folder on one, "/mnt/d" on the other.
class FakeDisks : public platform::PlatformWrapper {
 public:
  // Wraps the current platform so only the overridden disk calls are faked and every other call
  // goes to the real one.
  FakeDisks() : PlatformWrapper(&platform::Platform::Current()) {}
  // rfind at position 0 is a prefix test: any path starting with "/mnt/d" is on the second drive,
  // everything else on "/".
  std::string DriveOf(const std::string& path) override { return path.rfind("/mnt/d", 0) == 0 ? "/mnt/d" : "/"; }
  // Gives the free bytes set for the path's drive, also as the total when one is asked for, and
  // counts every call in queries.
  bool FreeSpace(const std::string& path, uint64_t* available, uint64_t* total) override {
    ++queries;
    *available = DriveOf(path) == "/mnt/d" ? freeD : freeRoot;
    if (total) *total = *available;
    return true;
  }
  std::vector<platform::DriveInfo> FixedDrives() override { return {{"/", 0}, {"/mnt/d", 0}}; }
  uint64_t freeRoot = 0, freeD = 0;
  int queries = 0;
};

class PreconditionsTest : public FlowFixture {};

// The product name is added to the chosen folder once, with or without a trailing separator, while
// a folder name that already holds it, like BrindleSuite, is kept; the folder is fixed when the
// flow is made, so later edits of the path text do not change it.
TEST_F(PreconditionsTest, InstallFolderAddsTheProductNameOnceAndStaysFixed) {
  const std::string base = testsupport::MakeTempDir("pf");
  struct Case {
    std::string field, folder;
  };
  for (const Case& c : std::vector<Case>{{base + "/apps", base + "/apps/Brindle"},
                                         {base + "/apps/", base + "/apps/Brindle"},
                                         {base + "/BrindleSuite", base + "/BrindleSuite"}}) {
    MakeFlow({}, c.field);
    EXPECT_EQ(flow_->getInstallFolder(), c.folder);
    window_->SetInstallPathText("/elsewhere");
    EXPECT_EQ(flow_->getInstallFolder(), c.folder);
  }
}

TEST_F(PreconditionsTest, EnoughFreeSpaceWeighsBothDrives) {
  struct Case {
    const char* name;
    std::string installField;
    uint64_t freeRoot, freeD;
    int result;
    uint64_t reportedFree;
  };
  // With a size of 1 GB: install and temporary folder on one drive with 2.5 GB fails, as the log
  // line checked below shows against 3 GB; on the other drive 2.5 GB passes and 2 GB fails, and a
  // temporary drive with 1 GB fails with -1.
  const std::vector<Case> cases = {
      {"same drive, 2.5 GB: needs over 3 GB", "/opt/x", 2500 * kGB / 1000, 0, -2, 2500 * kGB / 1000},
      {"install on the other drive with 2.5 GB, 2 GB for the download", "/mnt/d/x", 2 * kGB, 2500 * kGB / 1000, 1, 0},
      {"temporary drive short", "/mnt/d/x", kGB, 100 * kGB, -1, kGB},
      {"other drive short of twice the size", "/mnt/d/x", 5 * kGB, 2 * kGB, -2, 2 * kGB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDisks disks;
    disks.freeRoot = c.freeRoot;
    disks.freeD = c.freeD;
    platform::ScopedPlatform scoped(&disks);
    MakeFlow({}, c.installField);
    uint64_t freeBytes = 0;
    // 1 means enough space; -1 and -2 tell which check failed, and freeBytes then holds the short
    // drive's free bytes.
    EXPECT_EQ(flow_->EnoughFreeSpace(static_cast<int64_t>(kGB), &freeBytes), c.result);
    if (c.result != 1) {
      EXPECT_EQ(freeBytes, c.reportedFree);
    }
  }
  EXPECT_EQ(reporter_.events(), (std::vector<std::string>{"Other/FlowError/DL008", "Other/NoEnoughSpace/download_" +
                                                                                      std::to_string(kGB)}));
  EXPECT_TRUE(log_.contains(" PC space not enough2: 2500000000<=3000000000"));
  uint64_t unused = 0;
  // The fake disks are gone by now, so this runs on the real platform: a zero size passes.
  EXPECT_EQ(flow_->EnoughFreeSpace(0, &unused), 1);
}

TEST_F(PreconditionsTest, SpaceIsCheckedOnlyForAServerConfiguration) {
  FakeDisks disks;  // nothing free anywhere
  platform::ScopedPlatform scoped(&disks);
  MakeFlow({}, testsupport::MakeTempDir("space"));
  // Loaded from the embedded labels, the configuration has no size to check, so no disk is queried
  // even though nothing is free.
  configure_.loadFromLabels(*labels_, true);  // embedded: no size known
  configure_.Filesize = static_cast<int64_t>(kGB);
  EXPECT_TRUE(flow_->prepareInstallEnvironment());
  EXPECT_EQ(disks.queries, 0);

  // From the server, short twice (the drive move cannot help): DL008 with the install label.
  configure_.loadSource = 1;
  // 3 GB on the drive holding both folders is not enough for 1 GB, and the event names the install
  // check with the free bytes.
  disks.freeRoot = 3 * kGB;
  EXPECT_FALSE(flow_->prepareInstallEnvironment());
  EXPECT_EQ(window_->messageBoxes(), std::vector<int>{kBoxNoEnoughSpace});
  EXPECT_EQ(reporter_.events(), (std::vector<std::string>{"Other/FlowError/DL008", "Other/NoEnoughSpace/install_" +
                                                                                      std::to_string(3 * kGB)}));
}

TEST_F(PreconditionsTest, AnInstallFolderThatCannotBeMadeStopsWithPathError) {
  const std::string file = testsupport::MakeTempDir("f") + "/plain-file";
  testsupport::WriteFile(file, "x");
  // A path under a plain file cannot be created as a folder, so the task stops at -1 before any
  // page runs.
  MakeFlow({}, file + "/sub");
  EXPECT_EQ(flow_->BeginInstallTask(), -1);
  EXPECT_EQ(window_->messageBoxes(), std::vector<int>{kBoxPathError});
  EXPECT_EQ(reporter_.events(), std::vector<std::string>{"Other/FlowError/DL009"});
  EXPECT_EQ(window_->runningPages(), 0);
}

TEST_F(PreconditionsTest, PendingRenamesMatchTheFolderFollowedByASeparator) {
  platform::Platform::Current().RegWriteMultiString(
      platform::Hive::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations",
      {"\\??\\/opt/Brindle/app.dll", "/opt/Brindle 1/x.dll"});
  struct Case {
    std::string folder;
    bool pending;
  };
  // A folder counts as pending only when an entry continues it with a separator, so "/opt/Brin"
  // does not match "/opt/Brindle/app.dll".
  for (const Case& c : std::vector<Case>{{"/opt/Brindle", true}, {"/opt/Brin", false}, {"/opt/Brindle 1", true},
                                         {"/opt/Brindle 2", false}}) {
    EXPECT_EQ(InstallFlow::isPendingRename(c.folder), c.pending) << c.folder;
  }
  // The base folder and its " 1" form both have pending renames, so the first free candidate is
  // the " 2" form.
  EXPECT_EQ(InstallFlow::firstFolderWithoutPendingRename("/opt/Brindle"), "/opt/Brindle 2");
  platform::Platform::Current().RegDeleteValue(platform::Hive::LocalMachine,
                                               "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                               "PendingFileRenameOperations");
  EXPECT_FALSE(InstallFlow::isPendingRename("/opt/Brindle"));
}

class FakeProcesses : public platform::PlatformWrapper {
 public:
  FakeProcesses() : PlatformWrapper(&platform::Platform::Current()) {}
  // Returns whatever list the test sets; nullopt makes the process list unreadable.
  std::optional<std::vector<platform::ProcessEntry>> ProcessList() override { return list; }
  std::optional<std::vector<platform::ProcessEntry>> list;
};

TEST_F(PreconditionsTest, ARunningProductStopsTheInstall) {
  FakeProcesses processes;
  platform::ScopedPlatform scoped(&processes);
  MakeFlow();
  configure_.loadFromLabels(*labels_, true);
  struct Case {
    const char* name;
    std::optional<std::vector<platform::ProcessEntry>> list;
    bool mayGoOn;
    std::vector<int> boxes;
  };
  // The name match is case-sensitive, so "brindle.exe" lets the install go on; an unreadable list
  // stops it without showing a box.
  const std::vector<Case> cases = {
      {"running", std::vector<platform::ProcessEntry>{{1, "init", ""}, {42, "Brindle.exe", ""}}, false, {kBoxAppExist}},
      {"other case", std::vector<platform::ProcessEntry>{{1, "init", ""}, {42, "brindle.exe", ""}}, true, {}},
      {"list unreadable", std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFlow();
    processes.list = c.list;
    EXPECT_EQ(flow_->AppIsRunning(), c.mayGoOn);
    EXPECT_EQ(window_->messageBoxes(), c.boxes);
  }
  EXPECT_TRUE(log_.contains("Brindle.exe,Brindle.exeID:42"));

  // With the product running again, BeginInstallTask stops at -1 and reports DL024.
  processes.list = std::vector<platform::ProcessEntry>{{1, "init", ""}, {42, "Brindle.exe", ""}};
  EXPECT_EQ(flow_->BeginInstallTask(), -1);
  EXPECT_EQ(reporter_.events(), std::vector<std::string>{"Other/FlowError/DL024"});
  EXPECT_TRUE(log_.contains("app is running"));
}

}  // namespace
}  // namespace install::testing
