// The GTK host on a real display (Xvfb in the test run): the main window shows, a click
// put into GTK's event queue reaches the button's handler, and the window closes cleanly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "resources/SkinArchive.h"
#include "ui/host/GtkHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Window.h"

namespace ui {
namespace {

TEST(GtkHostTest, ShowsTheMainWindowTakesAClickAndCloses) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
  std::unique_ptr<GtkHost> host = GtkHost::Create();
  if (!host) GTEST_SKIP() << "the display cannot be opened";
  SetCurrentHost(host.get());
  SetResources(std::make_shared<ArchiveResourceProvider>(*resources::SkinArchive::Embedded()));

  Window window;
  std::vector<std::string> clicks;
  window.SetNotifyHandler([&](Notification& n) {
    if (n.type == "click") clicks.push_back(n.sender->Name());
  });
  ASSERT_TRUE(window.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
  EXPECT_TRUE(window.SetIcon("skin\\logo.png"));
  EXPECT_FALSE(window.SetIcon("skin\\no_such_icon.png"));
  window.ResizeClient(650, 360);
  window.CenterWindow();
  window.ShowWindow(true);

  // A ticking timer keeps the loop checking the time limit even when the display is idle.
  window.SetTimer(1, 50);
  int64_t deadline = host->NowMs() + 10000;
  auto timedOut = [&] { return host->NowMs() > deadline; };
  ASSERT_TRUE(host->RunUntil([&] { return host->IsMapped(window) || timedOut(); }));
  ASSERT_TRUE(host->IsMapped(window));

  window.Render();
  Control* install = window.FindControl("install_btn");
  Rect r = install->GetRect();
  ASSERT_TRUE(host->QueueClick(window, {r.left + r.Width() / 2, r.top + r.Height() / 2}));
  host->RunUntil([&] { return !clicks.empty() || timedOut(); });
  EXPECT_EQ(clicks, std::vector<std::string>{"install_btn"});

  window.Close(0);
  host->RunUntil([&] { return window.IsClosed() || timedOut(); });
  EXPECT_TRUE(window.IsClosed());
  EXPECT_FALSE(host->IsMapped(window));
  SetCurrentHost(nullptr);
}

}  // namespace
}  // namespace ui
