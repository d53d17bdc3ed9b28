// Window services on the headless host: notifications and their order, timers and posted
// messages, modal runs, and the input behaviour of the interactive controls.
#include <chrono>
#include <thread>
#include <vector>

#include "ui/tests/SkinFixture.h"
#include "ui/toolkit/CheckBox.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Edit.h"
#include "ui/toolkit/Keys.h"
#include "ui/toolkit/Option.h"
#include "ui/toolkit/TabLayout.h"

namespace ui {
namespace {

// One notification as the handler saw it. selectedAtThatTime is the sender's selection at delivery
// when the sender is an Option, and false otherwise, which shows whether state changed before or
// after the handler ran.
struct Seen {
  std::string type;
  std::string sender;
  bool selectedAtThatTime = false;
};

class WindowServicesTest : public SkinTest {
 protected:
  void OpenMain() {
    ASSERT_TRUE(main_.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
    // Records every notification of the main window in arrival order.
    main_.SetNotifyHandler([this](Notification& n) {
      auto* option = dynamic_cast<Option*>(n.sender);
      seen_.push_back({n.type, n.sender ? n.sender->Name() : "", option && option->IsSelected()});
    });
  }
  Window main_;
  std::vector<Seen> seen_;
};

TEST_F(WindowServicesTest, ClickArrivesBeforeTheStateChanges) {
  OpenMain();
  auto* box = main_.Find<CheckBox>("license_checkbox");
  // The skin starts with the licence box ticked.
  ASSERT_TRUE(box->IsSelected());
  ASSERT_TRUE(host_.Click(main_, "license_checkbox"));
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].type, "click");
  EXPECT_TRUE(seen_[0].selectedAtThatTime);  // the handler still sees the old state
  EXPECT_EQ(seen_[1].type, "selectchanged");
  EXPECT_FALSE(box->IsSelected());
  host_.Click(main_, "license_checkbox");
  EXPECT_TRUE(box->IsSelected());
}

TEST_F(WindowServicesTest, GroupOptionsSelectExclusivelyAndReselectionNotifies) {
  OpenMain();
  main_.Find<TabLayout>("main_tablayout")->SelectItem(1);
  auto* first = main_.Find<Option>("image_play_option1");
  auto* second = main_.Find<Option>("image_play_option2");
  // Option 1 is selected from code first, so the click on option 2 has a selection to take over.
  first->Selected(true);
  ASSERT_TRUE(host_.Click(main_, "image_play_option2"));
  EXPECT_TRUE(second->IsSelected());
  EXPECT_FALSE(first->IsSelected());
  seen_.clear();
  // Clicking the option that is already selected still sends click and then selectchanged.
  host_.Click(main_, "image_play_option2");
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].type, "click");
  EXPECT_EQ(seen_[1].type, "selectchanged");
  EXPECT_TRUE(second->IsSelected());
}

TEST_F(WindowServicesTest, HiddenAndDisabledControlsTakeNoClicks) {
  OpenMain();
  // Page 1 is not selected: its button is not there to click.
  EXPECT_FALSE(host_.Click(main_, "install_minbtn"));
  main_.FindControl("install_btn")->SetEnabled(false);
  // A disabled button sends nothing, so only the click after re-enabling is recorded.
  host_.Click(main_, "install_btn");
  main_.FindControl("install_btn")->SetEnabled(true);
  host_.Click(main_, "install_btn");
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].sender, "install_btn");
  // Pressing on one control and releasing on another clicks nothing.
  Rect a = RectOf(main_, "install_btn"), b = RectOf(main_, "minbtn");
  main_.HandleMouseDown({a.left + 5, a.top + 5});
  main_.HandleMouseUp({b.left + 5, b.top + 5});
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(WindowServicesTest, LinkRegionsRaiseLink) {
  OpenMain();
  Rect r = RectOf(main_, "license_link");
  int linkX = -1, plainX = -1;
  // Scans one row 9 px below the top from left to right. linkX lands 3 px inside the first spot
  // that shows the hand cursor, and plainX is the first plain x past a 5-px margin and before the
  // link.
  int y = r.top + 9;
  for (int x = r.left; x < r.right; ++x) {
    if (main_.WantsHandCursor({x, y})) {
      if (linkX < 0) linkX = x + 3;
    } else if (linkX < 0 && plainX < 0 && x > r.left + 5) {
      plainX = x;
    }
  }
  ASSERT_GT(linkX, 0) << "no link region found";
  host_.ClickAt(main_, {plainX, y});
  EXPECT_TRUE(seen_.empty());
  host_.ClickAt(main_, {linkX, y});
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].type, "link");
  EXPECT_EQ(seen_[0].sender, "license_link");
}

TEST_F(WindowServicesTest, ComboDropListSelectsAndRaisesItemselect) {
  OpenMain();
  auto* combo = main_.Find<Combo>("language_combox");
  combo->SelectItem(3);
  EXPECT_TRUE(seen_.empty());  // selecting from code is silent
  ASSERT_TRUE(host_.Click(main_, "language_combox"));
  ASSERT_TRUE(combo->IsDropped());
  // The target is the item just below the current selection, index 3 + 1 = 4.
  Rect item = combo->DropItemRect(combo->GetCurSel() + 1);
  ASSERT_FALSE(item.IsEmpty());
  host_.ClickAt(main_, {item.left + 10, item.top + 5});
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 4);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].type, "itemselect");
  // A click outside closes the list without choosing.
  host_.Click(main_, "language_combox");
  host_.ClickAt(main_, {600, 550});
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(combo->GetCurSel(), 4);
}

TEST_F(WindowServicesTest, EditTakesTypingAtTheCaret) {
  OpenMain();
  auto* edit = main_.Find<Edit>("install_file_path_edit");
  edit->SetText("/opt/Brindle");
  host_.Click(main_, "install_file_path_edit");
  ASSERT_TRUE(edit->HasFocus());
  host_.PressKey(main_, kKeyEnd);
  host_.PressKey(main_, kKeyBackspace);
  // End and Backspace removed the last character, which the typed text puts back before appending.
  host_.TypeText(main_, "e Tools");
  EXPECT_EQ(edit->GetText(), "/opt/Brindle Tools");
  host_.PressKey(main_, kKeyHome);
  host_.PressKey(main_, kKeyDelete);
  host_.TypeText(main_, "\xC3\xA9\n");  // a control character never enters a one-line box
  // Home and Delete removed the leading slash, the two-byte character went in at the caret, and
  // the newline was dropped.
  EXPECT_EQ(edit->GetText(), "\xC3\xA9opt/Brindle Tools");
  host_.PressKey(main_, kKeyLeft);
  host_.PressKey(main_, kKeyDelete);  // whole characters, not bytes
  EXPECT_EQ(edit->GetText(), "opt/Brindle Tools");
}

TEST_F(WindowServicesTest, TimersAndPostedMessagesRunInOrder) {
  OpenMain();
  std::vector<std::string> log;
  main_.SetTimerHandler([&](int id) { log.push_back("t" + std::to_string(id) + "@" + std::to_string(host_.NowMs())); });
  main_.SetMessageHandler([&](uint32_t msg, int64_t w, int64_t) {
    log.push_back("m" + std::to_string(msg - kMsgUser) + ":" + std::to_string(w));
    return true;
  });
  main_.SetTimer(1, 100);
  main_.SetTimer(2, 250);
  main_.PostMessage(kMsgUser + 1919, 9);
  main_.PostTask([&] { log.push_back("task"); });
  main_.PostMessage(kMsgUser + 1920, 0);
  host_.AdvanceClock(500);
  // Posted messages and tasks run first, in posting order. Timers then fire at each multiple of
  // their period up to 500 ms, and when both are due at 500, timer 2 comes first.
  std::vector<std::string> expected = {"m1919:9", "task", "m1920:0", "t1@100", "t1@200", "t2@250",
                                       "t1@300", "t1@400", "t2@500", "t1@500"};
  EXPECT_EQ(log, expected);
  log.clear();
  main_.KillTimer(1);
  main_.SetTimer(2, 50);  // re-setting restarts the period
  host_.AdvanceClock(120);
  // The clock stood at 500 when timer 2 was reset, so a period of 50 fires at 550 and 600 before
  // 620, and the killed timer 1 stays silent.
  EXPECT_EQ(log, (std::vector<std::string>{"t2@550", "t2@600"}));
}

TEST_F(WindowServicesTest, MessagesPostedFromManyThreadsKeepEachThreadsOrder) {
  OpenMain();
  std::vector<std::pair<int64_t, int64_t>> received;
  main_.SetMessageHandler([&](uint32_t, int64_t thread, int64_t seq) {
    received.emplace_back(thread, seq);
    return true;
  });
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      // Each thread posts its own index as the first value and a running counter as the second.
      for (int i = 0; i < kEach; ++i) main_.PostMessage(kMsgUser + 1, t, i);
    });
  }
  for (auto& th : threads) th.join();
  // Delivery happens here on the test thread, after every poster has finished.
  host_.RunPending();
  ASSERT_EQ(received.size(), static_cast<size_t>(kThreads * kEach));
  std::vector<int64_t> next(kThreads, 0);
  // Threads may interleave, but each thread's counters must arrive as 0, 1, 2 and so on.
  for (auto& [thread, seq] : received) EXPECT_EQ(seq, next[thread]++);
}

TEST_F(WindowServicesTest, PostedWorkForAClosedWindowIsDropped) {
  auto window = std::make_unique<Window>();
  ASSERT_TRUE(window->Create(nullptr, "MessageBox.xml", "MESSAGEBOX_UI_Frame", "MSGUIDemo"));
  int handled = 0;
  window->SetMessageHandler([&](uint32_t, int64_t, int64_t) { return ++handled > 0; });
  // The window is closed with code 2 before anything is posted, and posts after closing must never
  // reach the handler.
  window->Close(2);
  window->PostMessage(kMsgUser + 5);
  host_.RunPending();
  EXPECT_TRUE(window->IsClosed());
  EXPECT_EQ(handled, 0);
  window->PostMessage(kMsgUser + 5);
  // The second post is still queued when the window is destroyed.
  window.reset();
  host_.RunPending();  // must not touch the destroyed window
  EXPECT_EQ(handled, 0);
}

// A message box in the style of the installer: first button 1, second button or close 2.
class BoxWindow : public Window {
 public:
  // Maps the box's buttons to close codes and ignores every notification that is not a click.
  void Notify(Notification& n) override {
    if (n.type != "click") return;
    if (n.sender->Name() == "btn_yes") Close(1);
    if (n.sender->Name() == "btn_no" || n.sender->Name() == "closebtn") Close(2);
  }
};

TEST_F(WindowServicesTest, ModalRunReturnsTheClosingCode) {
  OpenMain();
  main_.ShowWindow(true);
  struct Case {
    const char* button;
    int code;
  } cases[] = {{"btn_yes", 1}, {"btn_no", 2}, {"closebtn", 2}};
  for (const Case& c : cases) {
    BoxWindow box;
    ASSERT_TRUE(box.Create(&main_, "MessageBox.xml", "MESSAGEBOX_UI_Frame", "MSGUIDemo"));
    box.CenterWindow();
    // Centred over its owner, which sits at the screen's top-left corner.
    EXPECT_EQ(box.GetPos(), Rect::FromSize((650 - 500) / 2, (560 - 190) / 2, 500, 190));
    bool clicked = false;
    // The hook runs while ShowModal is waiting and clicks the button only on its first call, so
    // the click happens inside the modal run.
    host_.SetIdleHook([&] {
      if (clicked) return false;
      clicked = true;
      return host_.Click(box, c.button);
    });
    EXPECT_EQ(box.ShowModal(), c.code) << c.button;
    host_.SetIdleHook(nullptr);
  }
}

TEST_F(WindowServicesTest, ModalWindowClosedByItsOwnTimerFinishesOnTheTestClock) {
  BoxWindow box;
  ASSERT_TRUE(box.Create(nullptr, "MessageBox.xml", "MESSAGEBOX_UI_Frame", "MSGUIDemo"));
  box.SetTimer(777, 1000);
  box.SetTimerHandler([&](int id) {
    box.KillTimer(id);
    // The timer is killed before the click so it cannot fire again while the box closes.
    host_.Click(box, "btn_yes");
  });
  int64_t start = host_.NowMs();
  EXPECT_EQ(box.ShowModal(), 1);
  // The modal run moves the test clock forward exactly to the timer's 1000 ms.
  EXPECT_EQ(host_.NowMs() - start, 1000);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(RealClockHostTest, MessageLoopWaitsForWorkFromOtherThreadsUntilQuit) {
  HeadlessHost host(HeadlessHost::Clock::kReal);
  host.SetStallTimeoutMs(20);  // a test host would give up here; the program's must not
  std::vector<int> seen;
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    host.Post([&] { seen.push_back(1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host.Post([&] { seen.push_back(2); });
    host.PostQuit(7);
  });
  // The loop must keep waiting through 150 ms with no work, run both tasks in order and return the
  // code given to PostQuit.
  EXPECT_EQ(host.RunMessageLoop(), 7);
  worker.join();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace ui
