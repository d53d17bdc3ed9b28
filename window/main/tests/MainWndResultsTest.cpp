// The install flow's result messages as the window shows them, the failure view's advice
// link, the clean-up request and the unattended clicks; the flow itself stays idle.
#include <filesystem>

#include "config/Configure.h"
#include "core/SystemUtils.h"
#include "core/testing/RecordingReporter.h"
#include "install/InstallFlow.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"
#include "ui/toolkit/Progress.h"
#include "window/main/tests/MainWndFixture.h"

namespace window::testing {
namespace {

namespace fs = std::filesystem;

// The installer's own file name, and what the shell is asked to open.
class FakeShell : public platform::PlatformWrapper {
 public:
  // Forwards everything it does not override to the current platform, so only these three calls
  // are faked.
  FakeShell() : PlatformWrapper(&platform::Platform::Current()) {}
  // The tests set this name to drive the query that the advice link appends.
  std::string OwnExecutablePath() override { return self; }
  // Records the request and reports success without opening anything.
  bool OpenWithDefaultApp(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  bool ShowInFileManager(const std::string& path) override {
    shown.push_back(path);
    return true;
  }
  std::string self = "/opt/brindle/Brindle_Setup_ab12.exe";
  std::vector<std::string> opened, shown;
};

// An idle hook answers any visible message box with its yes button, so a modal box cannot block
// RunPending.
class MainWndResultsTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    host_.SetIdleHook([this] {
      // wnd_ is null between the per-case windows of the loop tests, so the hook checks for it
      // first.
      ui::Window* box = wnd_ ? wnd_->ActiveMessageBox() : nullptr;
      return box && box->IsVisible() && host_.Click(*box, "btn_yes");
    });
  }
  void TearDown() override {
    // The hook captures this and reads wnd_, so it is removed before the base TearDown destroys
    // the window.
    host_.SetIdleHook(nullptr);
    MainWndFixture::TearDown();
  }
  void Post(int message, int64_t wParam = 0) {
    wnd_->PostCustomMessage(message, wParam);
    host_.RunPending();
  }
  std::vector<int> BoxKinds() const {
    std::vector<int> kinds;
    // Skips the 13 characters of the " ShowMsgBox: " prefix and parses the box kind, in log order.
    // std::stoi throws if the rest does not begin with a number.
    for (const std::string& line : log_.startingWith(" ShowMsgBox: ")) kinds.push_back(std::stoi(line.substr(13)));
    return kinds;
  }

  core::testing::RecordingReporter reporter_;
  FakeShell shell_;
  // Declared after shell_, so it is constructed after the fake and destroyed before it. It is in
  // place before SetUp, so every window sees the fake.
  platform::ScopedPlatform scopedShell_{&shell_};
};

TEST_F(MainWndResultsTest, FailuresShowTheirBoxAndTheFailureView) {
  struct Case {
    int message;
    int64_t code;
    int box;
  };
  // Codes 10 and 11 share the timeout box, and code 6 shares the URL box with kNoUsableUrl. An
  // install failure with code 2 shows the run-timeout box.
  const Case cases[] = {
      {install::kMsgDownloadFailed, 9, install::kBoxInternetFail},
      {install::kMsgDownloadFailed, 10, install::kBoxInternetTimeout},
      {install::kMsgDownloadFailed, 11, install::kBoxInternetTimeout},
      {install::kMsgDownloadFailed, 6, install::kBoxUrlFail},
      {install::kMsgDownloadFailed, install::kNoUsableUrl, install::kBoxUrlFail},
      {install::kMsgInstallTimedOut, 0, install::kBoxInstallRunTimeOut},
      {install::kMsgInstallFailed, 2, install::kBoxInstallRunTimeOut},
      {install::kMsgSignatureFailed, 0, install::kBoxMd5Fail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + "/" + std::to_string(c.code));
    // Each case gets a fresh window, started on the running page with the download timer on.
    Open();
    wnd_->ShowRunningPage();
    wnd_->StartDownloadTimer();
    host_.RunPending();
    // Asserting that the timer is running first gives the later check that it stopped its meaning.
    ASSERT_TRUE(wnd_->HasTimer(InstallUIMainWnd::kTimerDownload));
    // The failure code travels as the message's wParam.
    Post(c.message, c.code);
    EXPECT_EQ(BoxKinds().back(), c.box);
    EXPECT_EQ(MainPage(), 0);
    EXPECT_EQ(SubPage(), 1);
    for (const char* name : {"text_fail_retry", "text_fail_advice", "img_warning", "start_app"})
      EXPECT_TRUE(Shown(name)) << name;
    EXPECT_EQ(Text("start_app"), "Try again");
    EXPECT_EQ(wnd_->closeMode(), InstallUIMainWnd::CloseMode::kQuiet);
    EXPECT_EQ(wnd_->CurrentCloseStep(), "close05");
    // The download's timer ends with every failure but the signature's.
    if (c.message != install::kMsgSignatureFailed) {
      EXPECT_FALSE(wnd_->HasTimer(InstallUIMainWnd::kTimerDownload));
    }
    // Threads end before the window is destroyed, so the next case starts clean.
    wnd_->WaitForAllThreadExit();
    wnd_.reset();
  }
  // Code 11 counted one more request that was refused.
  std::string counter;
  // Opening a window gives access to the flow, whose counter persists across windows.
  Open();
  ASSERT_TRUE(wnd_->flow()->readRequestCounter(&counter));
  EXPECT_EQ(counter, "1");
  // Only download failures report "8.DownFail".
  int downFails = 0;
  // Adding the bool counts matches; 5 is the number of download-failed cases in the table.
  for (const std::string& e : reporter_.events()) downFails += e == "Download/8.DownFail/First";
  EXPECT_EQ(downFails, 5);
}

TEST_F(MainWndResultsTest, FinishedViews) {
  Open();
  wnd_->ShowRunningPage();
  // A finished run fills the bar to 100 and ends on sub-page 1 with Start shown.
  Post(install::kMsgAppDownloaded);
  EXPECT_EQ(wnd_->Find<ui::Progress>("install_progress")->GetValue(), 100);
  EXPECT_EQ(MainPage(), 0);
  EXPECT_EQ(SubPage(), 1);
  EXPECT_TRUE(Shown("start_app"));
  EXPECT_EQ(Text("start_app"), "Start");
  EXPECT_FALSE(Shown("text_fail_retry"));
  EXPECT_EQ(wnd_->closeMode(), InstallUIMainWnd::CloseMode::kQuiet);
  EXPECT_EQ(wnd_->CurrentCloseStep(), "close06");
  // 2945 hands the language over to the installed product.
  EXPECT_EQ(core::ReadRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Brindle}_is1",
                                "Inno Setup: Language"),
            "en");

  // An app package is not started: its file is shown in the file manager.
  wnd_->configure()->Extra_download_url = "https://downloads.example.com/brindle/Brindle.apk";
  // Start shows the package file in the file manager instead of starting it, and the window stays
  // open.
  ASSERT_TRUE(Click("start_app"));
  ASSERT_EQ(shell_.shown.size(), 1u);
  EXPECT_EQ(shell_.shown[0], wnd_->flow()->downloadFolder() + "/" + wnd_->flow()->getPackageFileName(true));
  EXPECT_FALSE(wnd_->productStarted());
  EXPECT_FALSE(wnd_->IsClosed());
}

TEST_F(MainWndResultsTest, ClosingReportsAtOnceAndEndsTheLoop) {
  Open();
  // Close(0) goes straight to quitting, with no message box.
  wnd_->Close(0);  // the desktop's close: no question
  host_.RunPending();
  EXPECT_TRUE(host_.QuitRequested());
  const auto reports = reporter_.reports();
  // The close event and the close funnel must be the last two reports, in that order.
  ASSERT_GE(reports.size(), 2u);
  const auto& event = reports[reports.size() - 2];
  const auto& keyPoint = reports.back();
  EXPECT_EQ(event.kind + "/" + event.category + "/" + event.action + "/" + event.label, "event/CrashRate/Close/close01");
  EXPECT_EQ(keyPoint.kind + "/" + keyPoint.category + "/" + keyPoint.action, "funnel/CorePublicModule/Close");
  // Sent on this thread before the program goes on to end, not queued.
  EXPECT_TRUE(event.wait);
  EXPECT_TRUE(keyPoint.wait);
}

TEST_F(MainWndResultsTest, TheCleanUpRequestDeletesThePackageAndItsTaskList) {
  Open();
  const install::PackageFiles files = wnd_->flow()->getPackageFiles();
  // The package's folder may not exist yet, so it is created before the two files are written.
  fs::create_directories(fs::path(files.package).parent_path());
  testsupport::WriteFile(files.package, "partial");
  testsupport::WriteFile(files.taskInfo, "<tasks/>");
  // Posting the request and running pending work removes both files.
  Post(install::kMsgClearDownload);
  EXPECT_FALSE(fs::exists(files.package));
  EXPECT_FALSE(fs::exists(files.taskInfo));
}

TEST_F(MainWndResultsTest, TheAdviceLinkOpensTheDownloadWithTheInstallersName) {
  struct Case {
    int downloaderConfig;
    std::string self;
    std::string opened;  // empty: nothing
  };
  const std::vector<std::string> candidates = {"http://cdn.example.com/a.exe", "http://127.0.0.1:9/b.exe"};
  // Config 1 opens the second candidate with rnclid set to the text after the last underscore of
  // the file name's stem ("ab12") and package set to the file name. Config 3 opens the second
  // candidate bare, config 2 opens the first candidate with the query, and 0 opens nothing.
  const Case cases[] = {
      {1, "/opt/brindle/Brindle_Setup_ab12.exe", "http://127.0.0.1:9/b.exe?rnclid=ab12&package=Brindle_Setup_ab12.exe"},
      {3, "/opt/brindle/BrindleSetup.exe", "http://127.0.0.1:9/b.exe"},
      {2, "/opt/brindle/Brindle_x.exe", "http://cdn.example.com/a.exe?rnclid=x&package=Brindle_x.exe"},
      {0, "/opt/brindle/Brindle_Setup_ab12.exe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.downloaderConfig);
    shell_.self = c.self;
    shell_.opened.clear();
    Open();
    wnd_->configure()->Downloader_config = c.downloaderConfig;
    wnd_->configure()->candidateUrls = candidates;
    // Code 6 brings up the failure view that holds the advice link.
    Post(install::kMsgDownloadFailed, 6);
    // Recording the count first means the first event after it is the one the click produced.
    const size_t events = reporter_.events().size();
    ASSERT_TRUE(ClickLink("text_fail_advice"));
    EXPECT_EQ(reporter_.events().at(events), "Download/8-2.ClickInstallLink/First");
    // An empty expectation means the shell must not have been asked to open anything.
    EXPECT_EQ(shell_.opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    wnd_->WaitForAllThreadExit();
    wnd_.reset();
  }
}

TEST_F(MainWndResultsTest, UnattendedModeClicksInstallAndTryAgainItself) {
  // The package URL answers nothing: each attempt fails at once.
  UseLabels({{"Download_url", "http://127.0.0.1:9/Brindle_setup.exe"},
             {"Extra_download_url", "http://127.0.0.1:9/Brindle_setup.exe"}});
  WriteSettings("127.0.0.1:9", "", "AutoRun=1\nTestEnv=1\n");
  // With the hook removed, any box that closes must have confirmed itself in unattended mode.
  host_.SetIdleHook(nullptr);  // the boxes confirm themselves
  Open();
  EXPECT_EQ(MainPage(), 0);
  // On the test clock, Install is pressed at exactly 2000 ms and not a millisecond earlier.
  host_.AdvanceClock(1999);
  EXPECT_EQ(MainPage(), 0);
  host_.AdvanceClock(1);
  EXPECT_EQ(MainPage(), 1);  // Install was clicked
  ASSERT_TRUE(wnd_->flow()->WaitForInstallThread(60000));
  // The failure is posted from the install thread, so it takes effect only when pending work runs.
  host_.RunPending();  // the failure: its box confirms itself, the failure view shows
  EXPECT_EQ(Text("start_app"), "Try again");
  EXPECT_EQ(BoxKinds(), std::vector<int>{install::kBoxUrlFail});
  // Try again is pressed 1000 ms after the failure view appears.
  host_.AdvanceClock(1000);
  EXPECT_EQ(MainPage(), 1);  // Try again was clicked
  EXPECT_TRUE(wnd_->retry());
  ASSERT_TRUE(wnd_->flow()->WaitForInstallThread(60000));
  host_.RunPending();
  // The second attempt fails the same way and adds a second box.
  EXPECT_EQ(BoxKinds().size(), 2u);
}

}  // namespace
}  // namespace window::testing
