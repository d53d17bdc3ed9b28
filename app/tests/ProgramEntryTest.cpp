// The program's start-up and shutdown in this process, with a stand-in for the main window:
// the facts it is given, the single-window and single-instance rules, the refusal of 32-bit
// systems and the order of the shutdown.
#include "app/ProgramEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "core/testing/LogCapture.h"
#include "platform/Platform.h"
#include "platform/PlatformWrapper.h"
#include "platform/WindowPresence.h"
#include "resources/SkinArchive.h"
#include "telemetry/SingleUserLog.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/WaitUntil.h"
#include "testsupport/Zip.h"
#include "tools/testserver/CollectorRoles.h"
#include "tools/testserver/TestServer.h"
#include "ui/host/HeadlessHost.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The work folder BrindleSetup that the first test expects is derived from this URL.
constexpr const char* kChosenUrl = "https://downloads.example.com/brindle/BrindleSetup.exe";

// The embedded skin with configure/configure.xml replaced (or left out when `labels` is null).
std::unique_ptr<resources::SkinArchive> SkinWithConfiguration(const std::map<std::string, std::string>* labels) {
  const resources::SkinArchive* embedded = resources::SkinArchive::Embedded();
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& name : embedded->EntryNames()) {
    // Matching the normalized name drops the stored entry whatever its spelling, so the added
    // entry is the only configuration.
    if (resources::SkinArchive::NormalizeName(name) == "configure/configure.xml") continue;
    entries.emplace_back(name, *embedded->Read(name));
  }
  if (labels) {
    // Each key becomes a Label inside the VerticalLayout named Product_config, with its value
    // placed as-is in the text attribute.
    std::string xml = "<VerticalLayout><VerticalLayout name=\"Product_config\">";
    for (const auto& [key, text] : *labels) xml += "<Label name=\"" + key + "\" text=\"" + text + "\"/>";
    entries.emplace_back("configure/configure.xml", xml + "</VerticalLayout></VerticalLayout>");
  }
  // The entries are zipped again and loaded as a new archive, which the caller owns.
  return resources::SkinArchive::FromBytes(testsupport::MakeZip(entries));
}

// The names are sorted, so two listings compare equal whatever order the directory iterator gives.
std::vector<std::string> TempSubfolders() {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(platform::Platform::Current().TempFolder()))
    if (entry.is_directory()) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Opening without ownership yields existed false only when no handle of the name is open. The
// probe closes when it leaves scope, so checking does not hold the name.
bool MutexIsFree(const std::string& name) {
  bool existed = true;
  auto probe = platform::Platform::Current().CreateNamedMutex(name, false, &existed);
  return probe && !existed;
}

// The main window as the entry sees it: records what it was given and what was true while
// it ran, then ends the message loop at once.
class StandInWindow : public MainWindow {
 public:
  // The fixture owns this and the window holds it by reference, so it outlives the window object
  // the entry destroys.
  struct Record {
    int opened = 0;
    LaunchContext context;
    bool mutexHeldWhileRunning = false;
    int threadWaits = 0;
  };
  StandInWindow(Record& record, bool opens) : record_(record), opens_(opens) {}
  bool Open(const LaunchContext& context) override {
    ++record_.opened;
    record_.context = context;
    // Checked inside Open, which the entry calls after taking the mutex and before the message
    // loop.
    record_.mutexHeldWhileRunning = !MutexIsFree("ZEP_Downloader_" + std::to_string(context.facts.downloaderId));
    // Quit is posted before the loop starts, so RunMessageLoop returns at once. A window that
    // fails to open posts nothing, because the entry then skips the loop.
    if (opens_) ui::CurrentHost()->PostQuit(0);
    return opens_;
  }
  void WaitForAllThreadExit() override {
    ++record_.threadWaits;
    // The shutdown-order test keeps only lines containing "Wait", so this text must keep that
    // word.
    LOG(INFO) << "InstallUIMainWnd WaitForAllThreadExit";
  }

 private:
  Record& record_;
  bool opens_;
};

class ProgramEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The collector and GA4 roles receive the telemetry, so events such as the 32-bit refusal can
    // be read back from the server.
    server_.AddRole(std::make_unique<testserver::CollectorRole>());
    server_.AddRole(std::make_unique<testserver::Ga4Role>());
    ASSERT_TRUE(server_.Start());
    // An empty [Settings] section means no AutoRun, so both the window rule and the mutex rule
    // apply.
    WriteSettings("");
    // The default configuration is downloader 683 with Support32System "0", which is refused only
    // when the OS answers 32-bit.
    UseConfiguration({{"Downloader_id", "683"}, {"Site_id", "622"}, {"Software_name", "Brindle"},
                      {"Download_url", kChosenUrl}, {"Support32System", "0"}});
  }
  // Removes the settings file so that one test's AutoRun does not carry into the next.
  void TearDown() override { testsupport::RemoveSettingsFile(); }

  void WriteSettings(const std::string& settingsSection) {
    const std::string base = server_.BaseUrl();
    testsupport::WriteSettingsFile("[Settings]\n" + settingsSection + "\n[Telemetry]\nCollectorUrl=" + base +
                                   "\nTestCollectorUrl=" + base + "\nGa4Url=" + base +
                                   "\nGa4MeasurementId=G-TEST123456\n");
  }
  void UseConfiguration(const std::map<std::string, std::string>& labels) { archive_ = SkinWithConfiguration(&labels); }

  // Each run gets a fresh headless host and records into window_ and noticeLanguages_; windowOpens
  // false makes Open fail.
  int Run(bool windowOpens = true) {
    ProgramParts parts;
    parts.archive = archive_.get();
    parts.createHost = [] { return std::make_unique<ui::HeadlessHost>(); };
    parts.showUnsupportedSystemNotice = [this](int languageIndex) { noticeLanguages_.push_back(languageIndex); };
    parts.createMainWindow = [this, windowOpens] { return std::make_unique<StandInWindow>(window_, windowOpens); };
    return ProgramMain(parts);
  }

  std::vector<std::string> Ga4Actions() const {
    std::vector<std::string> out;
    for (const auto& hit : server_.RequestsTo("/g/collect")) {
      const size_t at = hit.query.find("ep.qz_action=");
      // "ep.qz_action=" is 13 characters, so the value starts at at + 13. When no '&' follows,
      // npos minus the offset is a huge length and substr takes the rest of the query.
      if (at != std::string::npos) out.push_back(hit.query.substr(at + 13, hit.query.find('&', at) - at - 13));
    }
    return out;
  }

  testserver::TestServer server_;
  std::unique_ptr<resources::SkinArchive> archive_;
  StandInWindow::Record window_;
  std::vector<int> noticeLanguages_;
  // Captures log lines for the whole test, including the entry's shutdown markers.
  core::testing::LogCapture log_;
};

// The OS answers that it is 32-bit.
class ThirtyTwoBitOs : public platform::PlatformWrapper {
 public:
  // Wraps the current platform and forwards every call except GetOsFacts.
  ThirtyTwoBitOs() : PlatformWrapper(&platform::Platform::Current()) {}
  platform::OsFacts GetOsFacts() override {
    platform::OsFacts facts = target()->GetOsFacts();
    facts.is64BitOs = false;
    return facts;
  }
};

TEST_F(ProgramEntryTest, StartsTheWindowWithTheLaunchFactsAndShutsDownInOrder) {
  EXPECT_EQ(Run(), 0);

  ASSERT_EQ(window_.opened, 1);
  EXPECT_EQ(window_.context.windowClassName, "QZ_UI_Frame_683");
  EXPECT_EQ(window_.context.facts.siteId, 622);
  EXPECT_EQ(window_.context.facts.chosenDownloadUrl, kChosenUrl);
  // The mutex was held while the window ran and is free once ProgramMain has returned.
  EXPECT_TRUE(window_.mutexHeldWhileRunning);
  EXPECT_TRUE(MutexIsFree("ZEP_Downloader_683")) << "released at shutdown";
  // The work folder BrindleSetup, derived from kChosenUrl, exists after the run.
  EXPECT_TRUE(fs::is_directory(platform::Platform::Current().TempFolder() + "/BrindleSetup"));
  EXPECT_EQ(telemetry::CSingleUserLog::GetInstance().PackageUrl(), kChosenUrl);

  std::vector<std::string> shutdown;
  // Only lines containing "Wait" are kept: the entry's three markers and both thread waits, in the
  // order they were logged.
  for (const std::string& line : log_.lines())
    if (line.find("Wait") != std::string::npos) shutdown.push_back(line);
  EXPECT_EQ(shutdown, (std::vector<std::string>{" Wait exit 1", "InstallUIMainWnd WaitForAllThreadExit",
                                                " Wait exit 2", "CSingleUserLog WaitThreadForExit",
                                                " Wait exit 3"}));
  EXPECT_TRUE(noticeLanguages_.empty());
}

TEST_F(ProgramEntryTest, ASecondStartBringsTheFirstWindowForwardAndEnds) {
  std::atomic<int> presented{0};
  // Publishing the class name makes this test act as the first instance; the callback counts how
  // often it is brought forward.
  auto first = platform::WindowPresence::Publish("QZ_UI_Frame_683", [&] { ++presented; });
  ASSERT_TRUE(first);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(window_.opened, 0);
  // The callback may run on another thread, so the count is polled for up to two seconds.
  testsupport::WaitUntil([&] { return presented > 0; }, std::chrono::seconds(2));
  EXPECT_EQ(presented, 1);
  // The run ended at the window search, before Create was ever called.
  EXPECT_TRUE(MutexIsFree("ZEP_Downloader_683")) << "the second start never took the mutex";
}

TEST_F(ProgramEntryTest, ASecondStartWhoseFirstShowsNoWindowEndsSilentlyOnTheMutex) {
  bool existed = true;
  // Holding the mutex without publishing a window makes the search miss, so only the mutex rule
  // can end this run.
  auto first = platform::Platform::Current().CreateNamedMutex("ZEP_Downloader_683", true, &existed);
  ASSERT_TRUE(first);
  ASSERT_FALSE(existed);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(window_.opened, 0);
  // No shutdown marker appears: the run ended at the mutex check, before the message loop.
  EXPECT_FALSE(log_.contains(" Wait exit 1"));
}

TEST_F(ProgramEntryTest, AutoRunLiftsBothRulesSoBothInstancesRun) {
  WriteSettings("AutoRun=1");
  std::atomic<int> presented{0};
  auto firstWindow = platform::WindowPresence::Publish("QZ_UI_Frame_683", [&] { ++presented; });
  bool existed = true;
  // Both a published window and an owned mutex exist, so without AutoRun either rule would end the
  // run.
  auto firstMutex = platform::Platform::Current().CreateNamedMutex("ZEP_Downloader_683", true, &existed);
  ASSERT_TRUE(firstWindow && firstMutex);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(window_.opened, 1);
  EXPECT_EQ(window_.threadWaits, 1);
  // A short pause, so a presentation arriving late would still change the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(presented, 0) << "AutoRun leaves the first window alone";
}

TEST_F(ProgramEntryTest, OnlyAnExactZeroRefusesA32BitSystem) {
  // Under a Japanese locale the notice's language index is 1, which the check below expects.
  testsupport::ScopedEnv japanese("LC_ALL", "ja_JP.UTF-8");
  struct Case {
    std::string support32;
    bool os64;
    bool refused;
  };
  // "00" and the empty text are not the exact "0", and a 64-bit OS lifts the refusal even for "0".
  const Case cases[] = {{"0", false, true}, {"1", false, false}, {"00", false, false},
                        {"", false, false}, {"0", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("Support32System \"" + c.support32 + "\", 64-bit OS " + std::to_string(c.os64));
    UseConfiguration({{"Downloader_id", "683"}, {"Download_url", kChosenUrl}, {"Support32System", c.support32}});
    // faked is declared after os32, so it is destroyed first and the platform is restored before
    // the wrapper goes away.
    ThirtyTwoBitOs os32;
    std::unique_ptr<platform::ScopedPlatform> faked;
    if (!c.os64) faked = std::make_unique<platform::ScopedPlatform>(&os32);
    // Reset for each case because the entry runs several times in this one test.
    window_ = {};
    noticeLanguages_.clear();
    // Cleared so that Ga4Actions counts only this case's requests.
    server_.ClearRequests();

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(window_.opened, c.refused ? 0 : 1);
    EXPECT_EQ(noticeLanguages_, c.refused ? std::vector<int>{1} : std::vector<int>{}) << "Japanese: index 1";
    const auto actions = Ga4Actions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "32bitStartupForbided"), c.refused ? 1 : 0);
  }
}

TEST_F(ProgramEntryTest, WithoutAConfigurationTheProgramStartsWithEmptyFacts) {
  for (bool withArchive : {true, false}) {
    SCOPED_TRACE(withArchive ? "archive without configure.xml" : "no archive");
    // Two cases: an archive without configure/configure.xml, and no archive at all; both should
    // give default facts.
    archive_ = withArchive ? SkinWithConfiguration(nullptr) : nullptr;
    window_ = {};
    const std::vector<std::string> foldersBefore = TempSubfolders();

    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(window_.opened, 1);
    EXPECT_EQ(window_.context.windowClassName, "");
    EXPECT_EQ(window_.context.facts.downloaderId, 0);
    // The mutex name falls back to downloader 0, and that mutex is still held while the window
    // runs.
    EXPECT_TRUE(window_.mutexHeldWhileRunning) << "ZEP_Downloader_0";
    // No new folder appears: with an empty URL the work folder is the temporary folder itself.
    EXPECT_EQ(TempSubfolders(), foldersBefore) << "the work folder is the bare temporary folder";
  }
}

TEST_F(ProgramEntryTest, AWindowThatCannotBeBuiltStillShutsDownInOrder) {
  EXPECT_EQ(Run(/*windowOpens=*/false), 0);
  EXPECT_EQ(window_.opened, 1);
  // The loop is skipped, but the whole shutdown still runs, including the window's thread wait.
  EXPECT_EQ(window_.threadWaits, 1);
  EXPECT_TRUE(log_.contains(" Wait exit 3"));
  EXPECT_TRUE(MutexIsFree("ZEP_Downloader_683"));
}

TEST_F(ProgramEntryTest, WithoutAHostItSaysSoAndEnds) {
  ProgramParts parts;
  parts.archive = archive_.get();
  // A factory returning null, as the real one does with no display and no AutoRun.
  parts.createHost = [] { return std::unique_ptr<ui::Host>(); };
  parts.createMainWindow = [this] { return std::make_unique<StandInWindow>(window_, true); };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ProgramMain(parts), 0);
  // With no host to show it, the message goes to stderr, and the window is never created.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("needs a display"), std::string::npos);
  EXPECT_EQ(window_.opened, 0);
}

TEST(LaunchNames, KitFlagAndInstanceNames) {
  // 276 and 279 sit next to the kit ids and must not count as kits.
  for (int id : {276, 277, 278, 279}) EXPECT_EQ(IsKitDownloader(id), id == 277 || id == 278) << id;
  EXPECT_EQ(InstanceMutexName(0), "ZEP_Downloader_0");
  EXPECT_EQ(WindowClassNameFor(""), "");
}

}  // namespace
}  // namespace app
