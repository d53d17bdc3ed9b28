// The GTK window on a desktop with a window manager (openbox, on a display of its own): a
// caption drag moves it, minimising hides it and a second start brings it back, the desktop's
// close reaches the window, its icon is published, and a dialog answers Return and Escape
// as soon as it shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/WindowPresence.h"
#include "testsupport/Shell.h"
#include "ui/tests/GtkFixture.h"

namespace ui {
namespace {

std::string Shell(const std::string& command) { return testsupport::ShellOutput(command); }

// A window that records the desktop's close instead of closing.
class RecordingWindow : public Window {
 public:
  void OnSystemClose() override { ++systemCloses; }
  int systemCloses = 0;
};

class GtkDesktopTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    if (Shell("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos)
      GTEST_SKIP() << "no window manager (run under ui/tests/on-own-display --desktop)";
  }
  std::string Id(const Window& window) { return std::to_string(host_->NativeId(window)); }
};

TEST_F(GtkDesktopTest, ACaptionDragMovesTheWindowAndItKnowsWhereItIs) {
  RecordingWindow window;
  ShowMain(window);
  const Rect before = window.GetPos();
  const int x = before.left + 300, y = before.top + 20;  // the caption, away from the buttons
  ASSERT_TRUE(window.IsCaptionAt({300, 20}));
  Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
  RunFor(window, 200);
  for (int step = 1; step <= 4; ++step) {
    Shell("xdotool mousemove " + std::to_string(x + 20 * step) + " " + std::to_string(y + 10 * step));
    RunFor(window, 100);
  }
  Shell("xdotool mouseup 1");
  RunFor(window, 300);

  EXPECT_EQ(window.GetPos().left, before.left + 80);
  EXPECT_EQ(window.GetPos().top, before.top + 40);
  window.Close(0);
  RunUntil(window, [&] { return window.IsClosed(); });
}

TEST_F(GtkDesktopTest, MinimisedWindowComesBackWhenASecondStartAsksForIt) {
  RecordingWindow window;
  ShowMain(window, "QZ_UI_Frame_Desktop");
  window.Minimise();
  ASSERT_TRUE(RunUntil(window, [&] { return host_->IsIconified(window); })) << "the desktop minimised it";

  // What a second start of the program does (on its own thread here).
  bool found = false;
  std::thread second([&] { found = platform::WindowPresence::FindAndPresent("QZ_UI_Frame_Desktop"); });
  EXPECT_TRUE(RunUntil(window, [&] { return !host_->IsIconified(window) && host_->IsMapped(window); }))
      << "brought back";
  second.join();
  EXPECT_TRUE(found);
  window.Close(0);
  RunUntil(window, [&] { return window.IsClosed(); });
}

TEST_F(GtkDesktopTest, TheDesktopsCloseReachesTheWindowAndItsIconIsPublished) {
  RecordingWindow window;
  ShowMain(window);
  ASSERT_TRUE(window.SetIcon("skin\\logo_running.png"));
  RunFor(window, 200);
  EXPECT_NE(Shell("xprop -id " + Id(window) + " _NET_WM_ICON").find("Icon ("), std::string::npos)
      << "the icon the task bar and the switcher show";

  Shell("xdotool windowactivate --sync " + Id(window) + " key alt+F4");
  EXPECT_TRUE(RunUntil(window, [&] { return window.systemCloses == 1; }));
  EXPECT_FALSE(window.IsClosed()) << "the window decides";
  window.Close(0);
  RunUntil(window, [&] { return window.IsClosed(); });
}

TEST_F(GtkDesktopTest, ADialogTakesTheKeyboardWhenShownReturnAndEscapeAnswerIt) {
  Window owner;
  ShowMain(owner);
  struct Case {
    std::string keys;
    int result;
  };
  // Return: the accept button; Escape: the cancel one; Tab moves the focus (close button
  // first, then OK) and Return presses the focused one.
  const Case cases[] = {{"Return", 1}, {"Escape", 2}, {"Tab Return", 2}, {"Tab Tab Return", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Window box;
    ASSERT_TRUE(box.Create(&owner, "MessageBox.xml", "MESSAGEBOX_UI_Frame", "MSGUIDemo"));
    box.Find<Control>("btn_no")->SetVisible(false);
    box.SetDialogKeys("btn_yes", "closebtn");
    box.SetNotifyHandler([&](Notification& n) {
      if (n.type != "click") return;
      if (n.sender->Name() == "btn_yes") box.Close(1);
      if (n.sender->Name() == "closebtn") box.Close(2);
    });
    box.CenterWindow();
    // The keys are typed once the box shows, to whatever has the keyboard.
    box.SetTimerHandler([&](int id) {
      if (id == 2) box.Close(-1);  // nothing answered the keys
      if (id != 1 || !host_->IsMapped(box)) return;
      box.KillTimer(1);
      Shell("xdotool key --delay 50 " + c.keys);
    });
    box.SetTimer(1, 300);
    box.SetTimer(2, 10000);
    EXPECT_EQ(box.ShowModal(), c.result);
  }
  owner.Close(0);
  RunUntil(owner, [&] { return owner.IsClosed(); });
}

}  // namespace
}  // namespace ui
