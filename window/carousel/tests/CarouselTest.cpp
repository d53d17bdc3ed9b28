// The carousel of the installing page on the headless host: the transition table, the
// automatic order, dots, paced steps cut from the strip, captions.
#include "window/carousel/Carousel.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ui/toolkit/Option.h"
#include "ui/toolkit/Painter.h"
#include "ui/toolkit/TabLayout.h"
#include "util/Strings.h"
#include "window/testing/WindowTest.h"

namespace wnd {
namespace {

// The frame width, 650; the strip offsets in these tests are multiples of it.
constexpr int W = kCarouselFrameWidth;

// Rows of pixels of `a` equal those of `b` shifted left by `x`.
bool SameAsCut(const ui::Bitmap& a, const ui::Bitmap& strip, int x) {
  // Flushing first makes the raw image data reflect all drawing done through cairo.
  cairo_surface_flush(a.Surface());
  cairo_surface_flush(strip.Surface());
  const unsigned char* pa = cairo_image_surface_get_data(a.Surface());
  const unsigned char* ps = cairo_image_surface_get_data(strip.Surface());
  int sa = cairo_image_surface_get_stride(a.Surface()), ss = cairo_image_surface_get_stride(strip.Surface());
  // A wrong size, or a window that would run past the strip's right edge, counts as not matching.
  if (a.Width() != W || a.Height() != kCarouselFrameHeight || x < 0 || x + W > strip.Width()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    // Each pixel is 4 bytes, so the strip row is read from x x 4 bytes in. Rows are compared one
    // at a time because the two surfaces' strides can differ.
    if (std::memcmp(pa + y * sa, ps + y * ss + x * 4, W * 4) != 0) return false;
  }
  return true;
}

// Holds the main window, the carousel built on it, and the name of every control clicked, in
// order.
class CarouselTest : public testing::WindowTest {
 protected:
  // The main window on its installing page, its dots wired to the carousel as the main
  // window wires them.
  void Open(int frames = 3) {
    // An empty entry hides the archive's picture: frames after it do not exist.
    for (int i = frames + 1; i <= 3; ++i) AddSkinFile(util::Format("skin/anima/%d.png", i), "");
    // Frames from 4 up get solid pictures whose colours differ by the frame number, so each
    // frame's region of the strip differs from the others.
    for (int i = 4; i <= frames; ++i) AddSkinFile(util::Format("skin/anima/%d.png", i), Picture(0xFF102030 + i));
    ASSERT_TRUE(main_.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
    // Item 1 of the tab layout is the installing page, which holds the picture area and its dots.
    main_.Find<ui::TabLayout>("main_tablayout")->SelectItem(1);
    main_.ResizeClient(650, 360);
    main_.ShowWindow(true);
    // The captions are set before any Start, which reads them, as
    // StartAgainDrawsTheNewCaptionsIntoEverySlide shows.
    for (int i = 1; i <= 3; ++i)
      main_.FindControl(util::Format("anima_text_%d", i))->SetText(util::Format("Caption %d", i));
    carousel_ = std::make_unique<Carousel>(main_);
    main_.SetNotifyHandler([this](ui::Notification& n) {
      // A dot's selection change is what moves the carousel. Clicks are recorded to check that
      // input still gets through during a slide.
      if (n.type == "selectchanged") carousel_->DotSelected(n.sender);
      if (n.type == "click") clicks_.push_back(n.sender->Name());
    });
  }

  // Returns the PNG bytes of one solid colour at frame size, written to a temporary file and read
  // back for AddSkinFile.
  std::string Picture(ui::Color color) {
    auto bitmap = ui::Bitmap::Create(W, kCarouselFrameHeight);
    cairo_t* cr = cairo_create(bitmap->Surface());
    ui::SetSourceColor(cr, color);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string path = testsupport::MakeTempDir("png") + "/p.png";
    bitmap->WritePng(path);
    return testsupport::ReadFile(path);
  }

  ui::Control& PictureArea() { return *main_.FindControl("image_play"); }
  // The overlay is the step last drawn, and is empty before the first slide.
  std::string Shown() { return PictureArea().OverlayImage(); }
  void ClickDot(int n) { ASSERT_TRUE(host_.Click(main_, util::Format("image_play_option%d", n))); }
  // Runs the slide under way (and any queued) to its end.
  void FinishSlides() {
    // 200 ticks of 50 ms bound the wait at 10 s, which leaves room for several 25-step slides
    // chained from the queue.
    for (int i = 0; i < 200 && carousel_->Animator()->IsSliding(); ++i) host_.AdvanceClock(CarouselAnimator::kStepMs);
  }

  ui::Window main_;
  std::unique_ptr<Carousel> carousel_;
  std::vector<std::string> clicks_;
};

// Every code from 00 to 66 is tried. Codes 11 and 22, codes with a 0 or 6, and any code absent
// from the tables must return false.
TEST(CarouselTransitionTest, OffsetsOfEveryCodeForOneToFiveFrames) {
  // code -> {start, end} in frame widths, per frame count; absent codes do not slide.
  using Table = std::map<int, std::pair<int, int>>;
  // These are codes between frames whose offsets do not depend on the frame count.
  const Table common = {{12, {0, 1}}, {13, {0, 2}}, {23, {1, 2}}, {24, {1, 3}}, {25, {1, 4}},
                        {32, {2, 1}}, {34, {2, 3}}, {35, {2, 4}}, {42, {3, 1}}, {43, {3, 2}},
                        {45, {3, 4}}, {52, {4, 1}}, {53, {4, 2}}, {54, {4, 3}}};
  // The codes that wrap to or from frame 1 depend on the frame count.
  const std::map<int, Table> wraps = {
      {1, {{14, {0, 3}}, {15, {0, 4}}, {21, {1, 0}}, {31, {2, 0}}, {41, {3, 0}}, {51, {4, 0}}}},
      {2, {{14, {0, 3}}, {15, {0, 4}}, {21, {1, 2}}, {31, {2, 0}}, {41, {3, 0}}, {51, {4, 0}}}},
      {3, {{14, {0, 3}}, {15, {0, 4}}, {21, {1, 0}}, {31, {2, 3}}, {41, {3, 0}}, {51, {4, 0}}}},
      {4, {{14, {4, 3}}, {15, {0, 4}}, {21, {1, 0}}, {31, {2, 0}}, {41, {3, 4}}, {51, {4, 0}}}},
      {5, {{14, {0, 3}}, {15, {5, 4}}, {21, {1, 0}}, {31, {2, 0}}, {41, {3, 0}}, {51, {4, 5}}}},
  };
  for (const auto& [n, wrap] : wraps) {
    Table expected = common;
    // No wrap code appears in common, so insert adds every one of them.
    expected.insert(wrap.begin(), wrap.end());
    for (int from = 0; from <= 6; ++from) {
      for (int to = 0; to <= 6; ++to) {
        int code = 10 * from + to, start = -1, end = -1;
        bool slides = CarouselAnimator::Transition(code, n, &start, &end);
        auto row = expected.find(code);
        ASSERT_EQ(slides, row != expected.end()) << "N=" << n << " code " << code;
        if (!slides) continue;
        EXPECT_EQ(start, row->second.first * W) << "N=" << n << " code " << code;
        EXPECT_EQ(end, row->second.second * W) << "N=" << n << " code " << code;
      }
    }
  }
}

TEST_F(CarouselTest, ThreeFramesAdvanceInOrderAndWrapForwards) {
  Open();
  EXPECT_EQ(carousel_->FrameCount(), 3);
  carousel_->Start(0, 1);
  // Start shows the captioned first frame as the background, with no overlay yet.
  EXPECT_EQ(PictureArea().BkImageText(), "FirstFrame");
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(main_.HasTimer(Carousel::kTimer));
  std::vector<std::string> firstSteps;
  std::vector<int> frames = {carousel_->CurrentFrame()};
  for (int i = 0; i < 3; ++i) {
    // Every selection restarts the period, so each advance falls 7 s after the one before.
    host_.AdvanceClock(Carousel::kPeriodMs);
    // Each advance draws its first step at once, so right after the period the overlay is step 01.
    firstSteps.push_back(Shown());
    frames.push_back(carousel_->CurrentFrame());
  }
  FinishSlides();
  // This is step 25 of code 31, the last step of the wrap.
  EXPECT_EQ(Shown(), "3125");
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(firstSteps, (std::vector<std::string>{"1201", "2301", "3101"}));
  EXPECT_TRUE(main_.Find<ui::Option>("image_play_option1")->IsSelected());
  // 3 -> 1 ends on the strip's copy of frame 1 at 1950, not back at 0.
  auto strip = main_.Images().Get("Merge");
  // Three frames plus the copy of frame 1 give 4 x 650 = 2600 pixels.
  ASSERT_EQ(strip->Width(), 4 * W);
  // With three frames, 31 slides forwards from 1300 to the wrap slot at 1950.
  EXPECT_TRUE(SameAsCut(*main_.Images().Get("3125"), *strip, 1950));
  // Step 13 of 31 is at 1300 + (650 / 25) x 13 = 1638.
  EXPECT_TRUE(SameAsCut(*main_.Images().Get("3113"), *strip, 1300 + 13 * 26));
  EXPECT_TRUE(SameAsCut(*main_.Images().Get("FirstFrame"), *strip, 1950));
}

TEST_F(CarouselTest, StepsArePacedFiftyMillisecondsApartAndCutFromTheStrip) {
  Open();
  carousel_->Start(0, 1);
  ClickDot(3);  // on frame 1: forwards from 0 to 1300
  auto strip = main_.Images().Get("Merge");
  for (int step = 1; step <= CarouselAnimator::kSteps; ++step) {
    std::string name = CarouselAnimator::StepImageName(13, step);
    EXPECT_EQ(Shown(), name);
    // The step size is (1300 - 0) / 25 = 52, so step k is the cut at 52 x k.
    EXPECT_TRUE(SameAsCut(*main_.Images().Get(name), *strip, step * 52)) << name;
    // At 49 ms the step must not yet have changed.
    host_.AdvanceClock(CarouselAnimator::kStepMs - 1);
    EXPECT_EQ(Shown(), name);  // not before its 50 ms
    // The 50th ms brings the next step; once step 25 is drawn the timer is already gone.
    host_.AdvanceClock(1);
  }
  EXPECT_FALSE(carousel_->Animator()->IsSliding());
  EXPECT_EQ(carousel_->CurrentFrame(), 3);
  EXPECT_FALSE(main_.HasTimer(CarouselAnimator::kStepTimer));

  // The same code again reuses the images it cut.
  auto first = main_.Images().Get("1301");
  ClickDot(1);
  FinishSlides();
  ClickDot(3);
  FinishSlides();
  EXPECT_EQ(main_.Images().Get("1301"), first);
}

TEST_F(CarouselTest, WindowAnswersInputDuringASlideAndASecondSlideWaits) {
  Open();
  carousel_->Start(0, 1);
  ClickDot(3);
  // Five ticks after the first step, step 6 is shown.
  host_.AdvanceClock(5 * CarouselAnimator::kStepMs);
  // A click is handled mid-slide, so the steps do not hold up the window.
  ASSERT_TRUE(host_.Click(main_, "install_minbtn"));
  EXPECT_EQ(clicks_, (std::vector<std::string>{"image_play_option3", "install_minbtn"}));
  ClickDot(2);  // waits for 1 -> 3 to end, then slides 3 -> 2
  EXPECT_EQ(Shown(), "1306");
  // Code 32 waits in the queue instead of starting over the running slide.
  EXPECT_EQ(carousel_->Animator()->QueuedSlides(), 1u);
  // 19 more ticks bring code 13 to step 25, and that last Step begins 32 at once with its first
  // step.
  host_.AdvanceClock(19 * CarouselAnimator::kStepMs);
  EXPECT_EQ(Shown(), "3201");
  FinishSlides();
  EXPECT_EQ(Shown(), "3225");
  EXPECT_EQ(carousel_->CurrentFrame(), 2);
}

TEST_F(CarouselTest, CurrentDotRestartsThePeriodWithoutSliding) {
  Open();
  carousel_->Start(0, 1);
  // This is 5 s into the 7 s period.
  host_.AdvanceClock(5000);
  // Selecting the current dot gives code 11, which does not slide, yet the period restarts here.
  ClickDot(1);
  EXPECT_FALSE(carousel_->Animator()->IsSliding());
  EXPECT_EQ(Shown(), "");
  host_.AdvanceClock(6999);
  EXPECT_EQ(carousel_->CurrentFrame(), 1);
  // The advance falls 7 s after the click, not 2 s after it, because the click restarted the
  // period.
  host_.AdvanceClock(1);
  EXPECT_EQ(carousel_->CurrentFrame(), 2);
  EXPECT_EQ(Shown(), "1201");
}

TEST_F(CarouselTest, OneFrameNeverSlidesButTheDotsStillMove) {
  // Only skin/anima/1.png remains; entries 2 and 3 are emptied.
  Open(1);
  EXPECT_EQ(carousel_->FrameCount(), 1);
  carousel_->Start(0, 1);
  ClickDot(3);
  host_.AdvanceClock(3 * Carousel::kPeriodMs);
  EXPECT_FALSE(carousel_->Animator()->IsSliding());
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(carousel_->CurrentFrame(), 3);  // 3, then 1, 2, 3 again every period
  EXPECT_TRUE(main_.Find<ui::Option>("image_play_option3")->IsSelected());
}

TEST_F(CarouselTest, FiveFramesKeepACopyOfFrameOneAfterTheFifth) {
  // Frames 4 and 5 are added as solid colours after the skin's own frames 1 to 3.
  Open(5);
  EXPECT_EQ(carousel_->FrameCount(), 5);
  carousel_->Start(0, 1);
  auto strip = main_.Images().Get("Merge");
  // Five frames plus the copy give 6 x 650 pixels.
  ASSERT_EQ(strip->Width(), 6 * W);
  // For five frames the copy of frame 1 sits at slot 5, x 3250.
  EXPECT_TRUE(SameAsCut(*main_.Images().Get("FirstFrame"), *strip, 5 * W));
  // Only three dots in this skin: the advance wraps after the third, back to 0.
  for (int i = 0; i < 3; ++i) {
    host_.AdvanceClock(Carousel::kPeriodMs);
    FinishSlides();
  }
  // With five frames, 31 is not a wrap: it slides backwards from 1300 to 0.
  EXPECT_EQ(Shown(), "3125");
  EXPECT_TRUE(SameAsCut(*main_.Images().Get("3125"), *strip, 0));
}

TEST_F(CarouselTest, RepaintAfterASlideStillShowsWhereItEnded) {
  Open();
  carousel_->Start(0, 1);
  ClickDot(2);
  FinishSlides();
  // Invalidating the whole window makes Render repaint the picture area from its background and
  // overlay.
  main_.Invalidate();
  auto picture = main_.Render();
  ui::Rect area = PictureArea().GetRect();
  // Compare a pixel away from the captions and dots with frames 1 and 2 of the strip.
  int x = area.left + 20, y = area.top + 250;
  auto strip = main_.Images().Get("Merge");
  // Two colours count as near when blue, green and red each differ by at most 6; alpha is ignored.
  auto near = [](ui::Color a, ui::Color b) {
    for (int shift : {0, 8, 16}) {
      int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d < -6 || d > 6) return false;
    }
    return true;
  };
  ui::Color shown = picture->PixelAt(x, y);
  // The rendered pixel matches frame 2 at the same spot in the strip.
  EXPECT_TRUE(near(shown, strip->PixelAt(W + 20, 250))) << std::hex << shown;
  // It does not match frame 1, so the overlay is drawn and not just the FirstFrame background.
  EXPECT_FALSE(near(shown, strip->PixelAt(20, 250))) << std::hex << shown;
}

TEST_F(CarouselTest, StartAgainDrawsTheNewCaptionsIntoEverySlide) {
  Open();
  carousel_->Start(0, 1);
  ClickDot(2);
  FinishSlides();
  auto before = main_.Images().Get("1225");
  // The new caption of frame 2 must reach the slide's steps after the next Start.
  main_.FindControl("anima_text_2")->SetText("Zweite Seite");
  // Start again rebuilds the strip, and the animator, made anew, has no cut names yet.
  carousel_->Start(4, 1);
  ClickDot(2);
  FinishSlides();
  auto after = main_.Images().Get("1225");
  // A different bitmap shows the step was cut again rather than taken from the earlier run.
  EXPECT_NE(before, after);
  // The new last step equals frame 2 in the new strip.
  EXPECT_TRUE(SameAsCut(*after, *main_.Images().Get("Merge"), W));
}

// Rows of the caption box that hold ink, grouped into bands (text lines).
int InkBands(const ui::Bitmap& frame) {
  int bands = 0;
  bool inBand = false;
  // Rows 40 to 139 and columns 30 to 619 cover the main caption box.
  for (int y = 40; y < 140; ++y) {
    bool ink = false;
    // A pixel with alpha above 0x80 counts as ink, and the scan of a row stops at its first inked
    // pixel.
    for (int x = 30; x < 620 && !ink; ++x) ink = (frame.PixelAt(x, y) >> 24) > 0x80;
    // A band begins where an inked row follows a blank one, so blank rows between text lines
    // separate the bands.
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

TEST(CarouselCaptionTest, FirstLineBreakMarkSplitsTheCaption) {
  CaptionStyle style = CaptionStyleFor(0, 1);
  struct Case {
    const char* caption;
    int lines;
  } cases[] = {{"Convert video", 1}, {"Convert{n}video", 2}, {"One{n}two{n}three", 2}, {"", 0}};
  for (const Case& c : cases) {
    auto frame = ui::Bitmap::Create(W, kCarouselFrameHeight);
    DrawCaptions(*frame, c.caption, "", style);
    EXPECT_EQ(InkBands(*frame), c.lines) << c.caption;
  }
}

TEST(CarouselCaptionTest, ColourAndFontFollowProductAndLanguage) {
  EXPECT_EQ(CaptionStyleFor(0, 10).color, 0xFFFFFFFFu);
  EXPECT_EQ(CaptionStyleFor(0, 11).color, 0xFF4A4A4Au);
  EXPECT_EQ(CaptionStyleFor(1, 1).family, "Meiryo UI");
  EXPECT_EQ(CaptionStyleFor(3, 1).family, "Times New Roman");
  auto frame = ui::Bitmap::Create(W, kCarouselFrameHeight);
  // Only the extra caption is drawn, in the white given for software id 10.
  DrawCaptions(*frame, "", "Extra", CaptionStyleFor(0, 10));
  // The extra caption is centred in its own box, in white.
  bool inkInBox = false, inkOutside = false;
  for (int y = 0; y < kCarouselFrameHeight; ++y) {
    for (int x = 0; x < W; ++x) {
      ui::Color p = frame->PixelAt(x, y);
      // Pixels with alpha under 0xC0, such as the soft edges of glyphs, are skipped.
      if ((p >> 24) < 0xC0) continue;
      // The box is the extra caption rectangle: x 194 to 371, y 40 to 104.
      bool inBox = x >= 194 && x < 194 + 178 && y >= 40 && y < 105;
      if (inBox) {
        inkInBox = true;
        // The colour bits are compared without the alpha byte.
        EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
      } else {
        inkOutside = true;
      }
    }
  }
  EXPECT_TRUE(inkInBox);
  // No strongly inked pixel may fall outside the box.
  EXPECT_FALSE(inkOutside);
}

}  // namespace
}  // namespace wnd
