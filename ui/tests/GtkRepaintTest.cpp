// What the display shows of a GTK window: its own picture after being covered and
// uncovered, and never a cleared or half-drawn frame while it repaints quickly.
#include <gtk/gtk.h>

#include "ui/tests/GtkFixture.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/TabLayout.h"

namespace ui {
namespace {

TEST_F(GtkTest, RepaintsCorrectlyAfterBeingCovered) {
  Window window;
  ShowMain(window);
  auto before = host_->CaptureScreen(window);
  ASSERT_TRUE(before);
  EXPECT_EQ(DifferingPixels(*before, *window.Render()), 0) << "the display shows the window's picture";

  // Another window of the desktop covers most of it, then goes away.
  GtkWidget* cover = gtk_window_new(GTK_WINDOW_POPUP);
  const Rect pos = window.GetPos();
  gtk_window_move(GTK_WINDOW(cover), pos.left + 40, pos.top + 40);
  gtk_window_resize(GTK_WINDOW(cover), pos.Width() - 80, pos.Height() - 80);
  gtk_widget_show(cover);
  RunFor(window, 300);
  auto covered = host_->CaptureScreen(window);
  ASSERT_TRUE(covered);
  EXPECT_GT(DifferingPixels(*covered, *window.Render()), 10000) << "the cover is seen where it lies";

  gtk_widget_destroy(cover);
  RunFor(window, 300);
  auto after = host_->CaptureScreen(window);
  ASSERT_TRUE(after);
  EXPECT_EQ(DifferingPixels(*after, *window.Render()), 0);
  window.Close(0);
  RunUntil(window, [&] { return window.IsClosed(); });
}

TEST_F(GtkTest, RepaintingQuicklyNeverShowsAClearedOrPartFrame) {
  Window window;
  ShowMain(window);
  // The running page, whose progress bar the storm below moves.
  auto* tabs = window.Find<TabLayout>("main_tablayout");
  auto* progress = window.Find<Progress>("install_progress");
  ASSERT_TRUE(tabs && progress);
  tabs->SelectItem(1);
  RunFor(window, 200);
  const Rect bar = progress->GetRect();

  // Everything outside the bar must look the same in every frame the display shows.
  int frames = 0, damaged = 0;
  for (int value = 0; value <= 100; value += 2) {
    progress->SetValue(value);
    window.Invalidate();
    RunFor(window, 15);
    if (value % 10 == 0) {
      auto shown = host_->CaptureScreen(window);
      ASSERT_TRUE(shown);
      ++frames;
      if (DifferingPixels(*shown, *window.Render(), bar) != 0) ++damaged;
    }
  }
  EXPECT_EQ(frames, 11);
  EXPECT_EQ(damaged, 0);
  window.Close(0);
  RunUntil(window, [&] { return window.IsClosed(); });
}

}  // namespace
}  // namespace ui
