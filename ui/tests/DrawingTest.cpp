// What the drawing code puts into the window's picture: state cells of button images,
// nine-slice corners, mask colours, progress fills, and text in faces the machine lacks.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>

#include "testsupport/Sandbox.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/ResourceProvider.h"
#include "ui/toolkit/Window.h"

namespace ui {
namespace {

constexpr Color kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
constexpr Color kMagenta = 0xFFFF00FF, kGrey = 0xFF808080;

// PNG bytes of a picture painted by `paint(x, y)`.
template <class F>
std::string Png(int width, int height, F paint) {
  auto bitmap = Bitmap::Create(width, height);
  cairo_surface_t* s = bitmap->Surface();
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = paint(x, y);
  cairo_surface_mark_dirty(s);
  std::string path = testsupport::MakeTempDir("png") + "/p.png";
  bitmap->WritePng(path);
  return testsupport::ReadFile(path);
}

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto resources = std::make_shared<MemoryResourceProvider>();
    // Four 10-px state cells: red, green, blue, yellow.
    const Color cells[4] = {kRed, kGreen, kBlue, kYellow};
    resources->Add("skin\\cells.png", Png(40, 10, [&](int x, int) { return cells[x / 10]; }));
    // A 10 x 10 tile: 2-px red frame around a blue middle.
    resources->Add("skin/frame.png", Png(10, 10, [](int x, int y) {
      return (x < 2 || y < 2 || x >= 8 || y >= 8) ? kRed : kBlue;
    }));
    // Magenta is the mask colour: those pixels must let the background through.
    resources->Add("masked.png", Png(10, 10, [](int x, int) { return x < 5 ? kMagenta : kGreen; }));
    resources->Add("w.xml", R"(<Window size="200,100">
        <Font name="Tahoma" size="14"/>
        <Font name="Microsoft YaHei" size="16"/>
        <Font name="No Such Face At All" size="16"/>
        <VerticalLayout bkcolor="#FF808080">
          <HorizontalLayout height="20">
            <Button name="b" width="40" normalimage="file='skin\cells.png' source='0,0,10,10'"
                hotimage="file='skin\cells.png' source='10,0,20,10'" pushedimage="file='skin\cells.png' source='20,0,30,10'"
                disabledimage="file='skin\cells.png' source='30,0,40,10'"/>
            <VerticalLayout name="nine" width="40" bkimage="file='skin/frame.png' corner='2,2,2,2'"/>
            <VerticalLayout name="mask" width="20" bkimage="file='masked.png' mask='#FFFF00FF'"/>
            <VerticalLayout name="missing" width="20" bkimage="skin/not_there.png"/>
          </HorizontalLayout>
          <Progress name="bar" height="10" max="100" value="50" foreimage="skin\cells.png"/>
          <Label name="cjk" height="30" font="1" textcolor="#FF000000" text="简体中文"/>
          <Label name="fallback" height="30" font="2" textcolor="#FF000000" text="Brindle"/>
        </VerticalLayout>
      </Window>)");
    SetResources(resources);
    SetCurrentHost(&host_);
    ASSERT_TRUE(window_.Create(nullptr, "w.xml", "", "t"));
  }
  void TearDown() override { SetCurrentHost(nullptr); }

  Color At(int x, int y) { return window_.Render()->PixelAt(x, y); }
  Rect RectOf(const std::string& name) {
    window_.Render();
    return window_.FindControl(name)->GetRect();
  }
  // Dark pixels (text) inside a control.
  int InkIn(const std::string& name) {
    Rect r = RectOf(name);
    auto picture = window_.Render();
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ink += (picture->PixelAt(x, y) & 0xFFFFFF) < 0x404040;
    return ink;
  }

  HeadlessHost host_;
  Window window_;
};

TEST_F(DrawingTest, ButtonShowsTheCellOfItsState) {
  auto* button = window_.Find<Button>("b");
  EXPECT_EQ(At(20, 10), kRed);
  window_.HandleMouseMove({20, 10});
  EXPECT_EQ(At(20, 10), kGreen);
  window_.HandleMouseDown({20, 10});
  EXPECT_EQ(At(20, 10), kBlue);
  window_.HandleMouseUp({20, 10});
  button->SetEnabled(false);
  EXPECT_EQ(At(20, 10), kYellow);
}

TEST_F(DrawingTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
  // "nine" spans x 40..80, y 0..20.
  struct Case {
    int x, y;
    Color color;
  } cases[] = {{40, 0, kRed}, {41, 1, kRed}, {79, 19, kRed}, {60, 1, kRed}, {40, 10, kRed},
               {42, 2, kBlue}, {60, 10, kBlue}, {77, 17, kBlue}};
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.color) << c.x << "," << c.y;
}

TEST_F(DrawingTest, MaskColourIsTransparentAndMissingImagesDrawNothing) {
  EXPECT_EQ(At(82, 10), kGrey);    // masked half: the layout's grey shows through
  EXPECT_EQ(At(97, 10), kGreen);
  EXPECT_EQ(At(110, 10), kGrey);   // the missing image
}

TEST_F(DrawingTest, ProgressFillCoversItsShare) {
  // The fill image is stretched over the filled part: at 50 % its last cell ends halfway.
  Rect bar = RectOf("bar");
  EXPECT_EQ(At(bar.left + 5, bar.top + 5), kRed);
  EXPECT_EQ(At(bar.left + 95, bar.top + 5), kYellow);
  EXPECT_EQ(At(bar.left + 105, bar.top + 5), kGrey);
  window_.Find<Progress>("bar")->SetValue(100);
  EXPECT_EQ(At(bar.left + 95, bar.top + 5), kGreen);
  EXPECT_EQ(At(bar.right - 2, bar.top + 5), kYellow);
}

TEST_F(DrawingTest, TextShowsInCjkAndInFacesTheMachineLacks) {
  EXPECT_GT(InkIn("cjk"), 40);
  EXPECT_GT(InkIn("fallback"), 40);
  std::string path = testsupport::MakeTempDir("snap") + "/w.png";
  ASSERT_TRUE(host_.Snapshot(window_, path));
  auto decoded = Bitmap::Decode(testsupport::ReadFile(path));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->Width(), 200);
  EXPECT_EQ(decoded->Height(), 100);
}

}  // namespace
}  // namespace ui
