// The progress bar on the test clock: the download's share, the creeping stages and their
// ceilings, the finish, and the status line rendered at each value.
#include <thread>

#include "core/testing/RecordingReporter.h"
#include "install/InstallWindow.h"
#include "ui/toolkit/Progress.h"
#include "window/main/tests/MainWndFixture.h"

namespace window::testing {
namespace {

class MainWndProgressTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    Open();
    bar_ = wnd_->Find<ui::Progress>("install_progress");
  }
  // The status line as the English language file words it.
  static std::string Status(int value) {
    return "{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #000001}" + std::to_string(value) +
           "%{/c}{/f}{f 4}{c #000000} completed.{/c}{/f}";
  }
  // Reports download progress from another thread, as the download session does.
  void Downloaded(int64_t downloaded, int64_t total) {
    std::thread([&] { wnd_->DownloadProgress(downloaded, total); }).join();
    host_.RunPending();
  }
  void Post(int message) {
    wnd_->PostCustomMessage(message, 0);
    host_.RunPending();
  }
  int Value() const { return bar_->GetValue(); }

  core::testing::RecordingReporter reporter_;
  ui::Progress* bar_ = nullptr;
};

TEST_F(MainWndProgressTest, TheDownloadFillsTheFirstEightyPercent) {
  struct Case {
    int64_t downloaded, total;
    int value;
  };
  const Case cases[] = {
      {0, 3145728, 0},       {1048576, 3145728, 26},  // 26.66 is truncated
      {3145727, 3145728, 79}, {3145728, 3145728, 80},
      {-5, 3145728, 0},                               // never below 0
  };
  for (const Case& c : cases) {
    Downloaded(c.downloaded, c.total);
    EXPECT_EQ(Value(), c.value) << c.downloaded;
    EXPECT_EQ(Text("install_label"), Status(c.value)) << c.downloaded;
  }
  // The size is recorded once, the first time a total is seen.
  int sizes = 0;
  for (const std::string& e : reporter_.events())
    if (e.rfind("Other/PackageSize/", 0) == 0) {
      ++sizes;
      EXPECT_EQ(e, "Other/PackageSize/3.00MB");
    }
  EXPECT_EQ(sizes, 1);
}

TEST_F(MainWndProgressTest, ManyUpdatesShowTheLatest) {
  // Updates that arrive faster than the UI thread runs are folded into one showing the last.
  std::thread([&] {
    for (int64_t i = 0; i <= 1000; ++i) wnd_->DownloadProgress(i, 1000);
  }).join();
  host_.RunPending();
  EXPECT_EQ(Value(), 80);
  EXPECT_EQ(Text("install_label"), Status(80));
}

TEST_F(MainWndProgressTest, CheckingCreepsToNinetyAndStops) {
  Post(install::kMsgCheckingStarted);
  EXPECT_EQ(Value(), 80);
  EXPECT_EQ(Text("install_label"), Status(80));
  host_.AdvanceClock(1999);
  EXPECT_EQ(Value(), 80);
  host_.AdvanceClock(1);
  EXPECT_EQ(Value(), 81);
  EXPECT_EQ(Text("install_label"), Status(81));
  host_.AdvanceClock(9 * 2000);
  EXPECT_EQ(Value(), 90);
  // However long the check takes, the bar stays at 90 and the timer has stopped.
  host_.AdvanceClock(10 * 60 * 1000);
  EXPECT_EQ(Value(), 90);
  EXPECT_FALSE(wnd_->HasTimer(InstallUIMainWnd::kTimerChecking));
}

TEST_F(MainWndProgressTest, InstallingCreepsToNinetyNineAndFinishesAtHundred) {
  Post(install::kMsgCheckingStarted);
  host_.AdvanceClock(4000);
  ASSERT_EQ(Value(), 82);
  Post(install::kMsgInstallStarted);
  EXPECT_EQ(Value(), 90);
  EXPECT_FALSE(wnd_->HasTimer(InstallUIMainWnd::kTimerChecking));
  host_.AdvanceClock(4999);
  EXPECT_EQ(Value(), 90);
  host_.AdvanceClock(1);
  EXPECT_EQ(Value(), 91);
  EXPECT_EQ(Text("install_label"), Status(91));
  host_.AdvanceClock(8 * 5000);
  EXPECT_EQ(Value(), 99);
  host_.AdvanceClock(60 * 60 * 1000);
  EXPECT_EQ(Value(), 99);
  EXPECT_FALSE(wnd_->HasTimer(InstallUIMainWnd::kTimerInstalling));
  Post(install::kMsgAppDownloaded);
  EXPECT_EQ(Value(), 100);
  EXPECT_EQ(Text("install_label"), Status(100));
}

TEST_F(MainWndProgressTest, ProgressBeforeAMessageIsShownBeforeIt) {
  // An update and the message after it take effect in that order (else the bar would end
  // at the update's 40).
  std::thread([&] {
    wnd_->DownloadProgress(500, 1000);
    wnd_->PostCustomMessage(install::kMsgCheckingStarted, 0);
  }).join();
  host_.RunPending();
  EXPECT_EQ(Value(), 80);
  EXPECT_TRUE(wnd_->HasTimer(InstallUIMainWnd::kTimerChecking));
}

}  // namespace
}  // namespace window::testing
