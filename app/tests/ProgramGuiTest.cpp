// The real program in its GTK window on an X display of its own, driven by xdotool as a user
// would drive it: the settings button, the licence link, Browse with the system's folder
// chooser, then Install, through a full install of the demo package that ends with the
// product started. What the display shows at each state is compared loosely (same layout,
// tolerant of font hinting) with the same window drawn headless.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "app/tests/ProgramFixture.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Shell.h"
#include "testsupport/WaitUntil.h"
#include "ui/host/GtkHost.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Bitmap.h"
#include "window/main/InstallUIMainWnd.h"
#include "window/message/MessageBoxWnd.h"

namespace app::testing {
namespace {

namespace fs = std::filesystem;
using ui::Rect;

std::string Shell(const std::string& command) { return testsupport::ShellOutput(command); }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Share of 10 x 10 blocks whose mean colours differ by more than a hinting difference makes.
double DifferentBlocks(const ui::Bitmap& a, const ui::Bitmap& b) {
  const int width = std::min(a.Width(), b.Width()), height = std::min(a.Height(), b.Height());
  int blocks = 0, different = 0;
  for (int by = 0; by + 10 <= height; by += 10) {
    for (int bx = 0; bx + 10 <= width; bx += 10) {
      long sum[2][3] = {};
      for (int y = by; y < by + 10; ++y)
        for (int x = bx; x < bx + 10; ++x)
          for (int i = 0; i < 3; ++i) {
            sum[0][i] += (a.PixelAt(x, y) >> (8 * i)) & 0xFF;
            sum[1][i] += (b.PixelAt(x, y) >> (8 * i)) & 0xFF;
          }
      long diff = 0;
      for (int i = 0; i < 3; ++i) diff += std::labs(sum[0][i] - sum[1][i]) / 100;
      ++blocks;
      if (diff > 40) ++different;
    }
  }
  return blocks ? static_cast<double>(different) / blocks : 1.0;
}

class ProgramGuiTest : public ProgramFixture {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    ProgramFixture::SetUp();
    gtk_ = ui::GtkHost::Create();
    if (!gtk_) GTEST_SKIP() << "the display cannot be opened";
    ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*resources::SkinArchive::Embedded()));
  }
  void TearDown() override {
    // A run that failed half-way is not left behind.
    if (program_ && program_->Wait(0) != platform::WaitResult::Exited) program_->Kill();
    if (reference_) reference_->WaitForAllThreadExit();
    reference_.reset();
    ui::SetCurrentHost(nullptr);
    ProgramFixture::TearDown();
  }

  // The same window drawn headless: where its controls are, and what each state looks like.
  void OpenReference() {
    ui::SetCurrentHost(&headless_);
    reference_ = std::make_unique<window::InstallUIMainWnd>("QZ_UI_Frame_reference");
    ASSERT_TRUE(reference_->CreateMainWindow());
    reference_->ShowWindow();
    ASSERT_TRUE(reference_->WaitForDownloadInfoThread(30000));
    headless_.RunPending();
  }
  ui::Point CentreOf(const std::string& name) {
    reference_->Render();
    const Rect r = reference_->FindControl(name)->GetRect();
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
  }
  ui::Point LinkOf(const std::string& name) {
    reference_->Render();
    const ui::Control* control = reference_->FindControl(name);
    const Rect r = control->GetRect();
    for (int x = r.right - 1; x > r.left; x -= 4)
      for (int y = r.top + 1; y < r.bottom; y += 3)
        if (control->ShowsHandCursor({x, y})) return {x, y};
    return {r.left, r.top};
  }

  // Where a button sits in a message box of `kind`, drawn headless.
  ui::Point BoxButtonCentre(wnd::EnumMsgType kind, const std::string& name) {
    auto* box = new wnd::MessageBoxWnd(static_cast<int>(kind), 0);
    if (!box->CreateBox(nullptr)) {
      delete box;
      ADD_FAILURE() << "no message box";
      return {};
    }
    box->Render();
    const Rect r = box->FindControl(name)->GetRect();
    box->Close(2);
    headless_.RunPending();  // closed, it deletes itself
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
  }

  // Visible windows titled `title` on the display.
  std::vector<std::string> WindowsTitled(const std::string& title) {
    std::istringstream ids(Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
    std::vector<std::string> out;
    for (std::string id; ids >> id;) out.push_back(id);
    return out;
  }
  std::string WaitForWindowTitled(const std::string& title) {
    for (int i = 0; i < 200; ++i) {
      const std::vector<std::string> ids = WindowsTitled(title);
      if (!ids.empty()) return ids.front();
      Sleep(100);
    }
    return "";
  }
  // The program's window on the display: its id and place.
  bool FindWindow() {
    windowId_ = WaitForWindowTitled("Brindle");
    return !windowId_.empty();
  }
  Rect Geometry() { return GeometryOf(windowId_); }
  Rect GeometryOf(const std::string& id) {
    std::map<std::string, int> values;
    std::istringstream lines(Shell("xdotool getwindowgeometry --shell " + id));
    std::string line;
    while (std::getline(lines, line))
      if (size_t eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return Rect::FromSize(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
  }
  bool WaitForHeight(int height) {
    for (int i = 0; i < 100; ++i) {
      if (Geometry().Height() == height) return true;
      Sleep(100);
    }
    return false;
  }
  void ClickAt(ui::Point client) { ClickIn(windowId_, client); }
  void ClickIn(const std::string& id, ui::Point client) {
    const Rect at = GeometryOf(id);
    Shell("xdotool mousemove --sync " + std::to_string(at.left + client.x) + " " + std::to_string(at.top + client.y) +
          " click 1");
    Sleep(700);  // the window handles the click and repaints
  }
  // Compares the display with the reference in the same state; keeps the screenshot.
  void ExpectLooksLikeReference(const std::string& state) {
    SCOPED_TRACE(state);
    std::shared_ptr<ui::Bitmap> shown = gtk_->CaptureScreenArea(Geometry());
    ASSERT_TRUE(shown);
    headless_.RunPending();
    std::shared_ptr<ui::Bitmap> drawn = reference_->Render();
    shown->WritePng(testsupport::SandboxDir() + "/" + state + ".png");
    EXPECT_EQ(shown->Height(), drawn->Height());
    EXPECT_LT(DifferentBlocks(*shown, *drawn), 0.05);
  }

  std::unique_ptr<ui::GtkHost> gtk_;
  ui::HeadlessHost headless_;
  std::unique_ptr<window::InstallUIMainWnd> reference_;
  std::string windowId_;
  std::unique_ptr<platform::Process> program_;
};

TEST_F(ProgramGuiTest, AFullInstallDrivenByClicksOnTheRealWindow) {
  WriteSettings("");
  // Slow enough (about 4 s) for the installing page to be seen.
  testserver::Fault slow;
  slow.method = "GET";
  slow.throttle = 300 * 1024;
  host_->AddFault("/pkg/Brindle_setup.exe", slow);
  OpenReference();
  const std::string chosen = testsupport::MakeTempDir("chosen");

  platform::SpawnRequest start;
  start.program = "/usr/bin/env";
  start.args = {"TMPDIR=" + temp_, "BRINDLE_PRODUCT_NO_WINDOW=1", "BRINDLE_PRODUCT_MARKER=" + marker_, BRINDLE_PROGRAM};
  int error = 0;
  program_ = platform::Platform::Current().Spawn(start, &error);
  ASSERT_TRUE(program_) << error;
  ASSERT_TRUE(FindWindow()) << "the window did not show";
  ASSERT_TRUE(WaitForHeight(360));
  Sleep(1500);  // the configuration answer and the first paint
  ExpectLooksLikeReference("welcome");

  // A second start finds this window, brings it forward and ends.
  const std::string second = Shell("timeout 60 env " + Environment() + " '" BRINDLE_PROGRAM "'; echo exit=$?");
  EXPECT_NE(second.find(" Find Exist Window: QZ_UI_Frame_683"), std::string::npos) << second;
  EXPECT_NE(second.find("exit=0"), std::string::npos) << second;
  EXPECT_EQ(WindowsTitled("Brindle").size(), 1u);

  // Closing before the install asks first; the box's No keeps the window.
  const ui::Point no = BoxButtonCentre(wnd::EnumMsgType::Cancel, "btn_no");
  ClickAt(CentreOf("closebtn"));
  const std::string box = WaitForWindowTitled("MSGUIDemo");
  ASSERT_FALSE(box.empty()) << "no cancel question";
  ClickIn(box, no);
  EXPECT_TRUE(WindowsTitled("MSGUIDemo").empty());
  EXPECT_EQ(program_->Wait(0), platform::WaitResult::TimedOut) << "No closed the installer";

  ClickAt(CentreOf("install_setting"));
  EXPECT_TRUE(WaitForHeight(560));
  headless_.Click(*reference_, "install_setting");
  ExpectLooksLikeReference("settings");

  const ui::Point link = LinkOf("license_link");
  ClickAt(link);
  headless_.ClickAt(*reference_, link);
  ExpectLooksLikeReference("licence");

  // Back to the settings page; the path typed into the edit box is where Browse opens the
  // system's folder chooser, whose default button (Return) picks that folder.
  ClickAt(CentreOf("install_setting"));
  headless_.Click(*reference_, "install_setting");
  ClickAt(CentreOf(window::InstallUIMainWnd::kPathEditName));
  Shell("xdotool key End && xdotool key --repeat 300 --delay 2 BackSpace && xdotool type --delay 10 '" + chosen + "'");
  Sleep(500);
  ClickAt(CentreOf("browser_btn"));
  Sleep(1000);
  Shell("xdotool key Return");
  Sleep(1000);

  ClickAt(CentreOf("install_btn"));
  EXPECT_TRUE(WaitForHeight(360));
  reference_->ShowRunningPage();
  ExpectLooksLikeReference("installing");

  // The finished install starts the product (NeedStart_flag of the configuration) and closes.
  ASSERT_EQ(program_->Wait(180000), platform::WaitResult::Exited);
  EXPECT_EQ(program_->ExitCode(), 0);
  EXPECT_TRUE(fs::exists(Installed(chosen))) << "installed into the folder picked with Browse";
  EXPECT_TRUE(testsupport::WaitForFile(marker_, std::chrono::seconds(5))) << "the product was started";
}

}  // namespace
}  // namespace app::testing
