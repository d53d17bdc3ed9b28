// A high-density display (GDK_SCALE=2, set for this binary): the window paints two device
// pixels per unit, and the display shows exactly that picture, not an enlarged one.
#include <cairo.h>

#include "ui/tests/GtkFixture.h"

namespace ui {
namespace {

// Device pixels (away from the round corners) that differ between two pictures of one size.
int DifferingDevicePixels(const Bitmap& a, const Bitmap& b) {
  cairo_surface_t* sa = a.Surface();
  cairo_surface_t* sb = b.Surface();
  cairo_surface_flush(sa);
  cairo_surface_flush(sb);
  const int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
  if (w != cairo_image_surface_get_width(sb) || h != cairo_image_surface_get_height(sb)) return -1;
  int differing = 0;
  for (int y = 6; y < h - 6; ++y) {
    auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sa) + y * cairo_image_surface_get_stride(sa));
    auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sb) + y * cairo_image_surface_get_stride(sb));
    for (int x = 6; x < w - 6; ++x)
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((ra[x] >> shift) & 0xFF) - static_cast<int>((rb[x] >> shift) & 0xFF)) > 3) {
          ++differing;
          break;
        }
  }
  return differing;
}

// 2 x 2 blocks whose four pixels are not all alike: detail finer than one unit.
int FineBlocks(const Bitmap& picture) {
  cairo_surface_t* s = picture.Surface();
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  int fine = 0;
  for (int y = 0; y + 1 < h; y += 2) {
    auto* r0 = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride);
    auto* r1 = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + (y + 1) * stride);
    for (int x = 0; x + 1 < w; x += 2)
      if (r0[x] != r0[x + 1] || r0[x] != r1[x] || r0[x] != r1[x + 1]) ++fine;
  }
  return fine;
}

// The message box's layout: at scale 2 the test display (1280 x 1024 pixels) is 640 units
// wide, too narrow for the main window.
TEST_F(GtkTest, AtScaleTwoTheDisplayShowsTheSharpPicture) {
  Window window;
  ASSERT_TRUE(window.Create(nullptr, "MessageBox.xml", "MESSAGEBOX_UI_Frame", "MSGUIDemo"));
  window.CenterWindow();
  window.ShowWindow(true);
  ASSERT_TRUE(RunUntil(window, [&] { return host_->IsMapped(window); }));
  RunFor(window, 300);
  ASSERT_EQ(window.GetSurface()->ScaleFactor(), 2) << "GDK_SCALE=2 is set for this test";
  std::shared_ptr<Bitmap> painted = window.Render();
  EXPECT_EQ(painted->Scale(), 2);
  EXPECT_EQ(cairo_image_surface_get_width(painted->Surface()), 1000);
  EXPECT_EQ(cairo_image_surface_get_height(painted->Surface()), 380);
  EXPECT_GT(FineBlocks(*painted), 1000) << "text and edges drawn at device resolution";

  std::shared_ptr<Bitmap> shown = host_->CaptureScreen(window);
  ASSERT_TRUE(shown);
  EXPECT_EQ(DifferingDevicePixels(*shown, *painted), 0);
  window.Close(0);
  RunUntil(window, [&] { return window.IsClosed(); });
}

}  // namespace
}  // namespace ui
