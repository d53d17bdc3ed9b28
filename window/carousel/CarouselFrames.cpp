/*
 * Builds the carousel's pictures from the skin's numbered PNGs. Each frame is loaded, copied onto
 * its own bitmap and given its captions, then painted into one wide strip, with frame 1 at offset
 * 0 and again at the wrap slot. The captioned first frame and the strip are registered in the
 * image cache under fixed names. CutFrame later copies frame-sized windows out of that strip for
 * the animator's steps. CaptionStyleFor supplies the caption look: the language's font family, and
 * a colour chosen by software id.
 */
#include "window/carousel/CarouselFrames.h"

#include <cairo.h>

#include "language/LanguageTable.h"
#include "ui/toolkit/FontTable.h"
#include "ui/toolkit/TextBlock.h"
#include "ui/toolkit/WindowProperties.h"
#include "util/Strings.h"

namespace wnd {

namespace {

// 11 pt on a 96 dpi screen.
constexpr int kCaptionPx = 15;
// This is the only software id whose captions are drawn white; every other id gets dark grey.
constexpr int kSoftwareIdWithWhiteCaptions = 10;
// Margins of 30 px on each side give x 30 to 620 and y 40 to 140, the box the main caption is
// centred in.
const ui::Rect kMainCaptionRect = ui::Rect::FromSize(30, 40, kCarouselFrameWidth - 60, 100);
const ui::Rect kExtraCaptionRect = ui::Rect::FromSize(194, 40, 178, 65);

// Paints the whole source at (x, y) with no clip. A negative x shifts the source left, which is
// how CutFrame selects a window of the strip.
void Paint(cairo_t* cr, const ui::Bitmap& picture, int x, int y) {
  cairo_set_source_surface(cr, picture.Surface(), x, y);
  cairo_paint(cr);
}

}  // namespace

std::string CarouselFrameEntry(int number) { return util::Format("skin\\anima\\%d.png", number); }

// Counting stops at the first entry that fails to load, so with 1, 2 and 4 present the count is 2.
int CountCarouselFrames(ui::ImageCache& images) {
  int count = 0;
  while (images.Load(CarouselFrameEntry(count + 1))) ++count;
  return count;
}

CaptionStyle CaptionStyleFor(int languageIndex, int softwareId) {
  CaptionStyle style;
  style.family = language::CarouselFont(languageIndex);
  style.color = softwareId == kSoftwareIdWithWhiteCaptions ? 0xFFFFFFFF : 0xFF4A4A4A;
  return style;
}

void DrawCaptions(ui::Bitmap& frame, const std::string& mainCaption, const std::string& extraCaption,
                  const CaptionStyle& style) {
  // The family list maps the Windows family to installed faces and ends in sans-serif,
  // which fontconfig falls back to when none of them is there.
  ui::FontTable fonts;
  // The styles below pick fonts by index: 0 for the main caption and 1 for the extra one. The
  // order of these two Adds therefore decides which face each caption gets.
  fonts.Add({style.family, kCaptionPx, true, false, false});
  fonts.Add({style.family, kCaptionPx, false, false, false});
  ui::WindowProperties window;
  cairo_t* cr = cairo_create(frame.Surface());
  if (!mainCaption.empty()) {
    std::string text = mainCaption;
    // Only the first {n} becomes a line break, so One{n}two{n}three draws as "One" over
    // "two{n}three".
    size_t breakAt = text.find("{n}");
    if (breakAt != std::string::npos) text.replace(breakAt, 3, "\n");
    ui::TextStyle bold;
    bold.font = 0;
    bold.color = style.color;
    bold.align = ui::TextAlign::Center;
    ui::TextBlock().Draw(cr, kMainCaptionRect, text, bold, fonts, window, -1);
  }
  if (!extraCaption.empty()) {
    ui::TextStyle regular;
    regular.font = 1;
    regular.color = style.color;
    regular.align = ui::TextAlign::Center;
    regular.verticalCenter = true;
    ui::TextBlock().Draw(cr, kExtraCaptionRect, extraCaption, regular, fonts, window, -1);
  }
  cairo_destroy(cr);
}

// For 2 to 5 frames the copy sits right after the last frame (3 frames: slot 3, x 1950). Any other
// count falls back to slot 3.
int StripWrapSlot(int frameCount) { return frameCount >= 2 && frameCount <= 5 ? frameCount : 3; }

int BuildCarouselStrip(ui::ImageCache& images, int frameCount, const std::vector<std::string>& captions,
                       const std::vector<std::string>& extraCaptions, const CaptionStyle& style) {
  std::shared_ptr<ui::Bitmap> strip =
      ui::Bitmap::Create((frameCount + 1) * kCarouselFrameWidth, kCarouselFrameHeight);
  // Without a strip nothing is registered and 0 frames are reported.
  if (!strip) return 0;
  cairo_t* cr = cairo_create(strip->Surface());
  int drawn = 0;
  // The loop follows the skin entries, not frameCount. It ends at the first entry that cannot be
  // loaded, or at a frame bitmap that cannot be made.
  for (int number = 1;; ++number) {
    std::shared_ptr<ui::Bitmap> picture = images.Load(CarouselFrameEntry(number));
    if (!picture) break;
    std::shared_ptr<ui::Bitmap> frame = ui::Bitmap::Create(kCarouselFrameWidth, kCarouselFrameHeight);
    if (!frame) break;
    cairo_t* fc = cairo_create(frame->Surface());
    Paint(fc, *picture, 0, 0);
    cairo_destroy(fc);
    // Caption lists are indexed from 0, and a list shorter than the frames leaves later frames
    // without that caption.
    size_t index = static_cast<size_t>(number - 1);
    DrawCaptions(*frame, index < captions.size() ? captions[index] : std::string(),
                 index < extraCaptions.size() ? extraCaptions[index] : std::string(), style);
    if (number == 1) {
      // The same captioned bitmap is registered and painted twice, so FirstFrame and both strip
      // copies of frame 1 match pixel for pixel.
      images.Register(kCarouselFirstFrameImage, frame);
      Paint(cr, *frame, 0, 0);
      Paint(cr, *frame, StripWrapSlot(frameCount) * kCarouselFrameWidth, 0);
    } else {
      // Frame n starts at (n - 1) x 650: frame 2 at 650, frame 3 at 1300.
      Paint(cr, *frame, (number - 1) * kCarouselFrameWidth, 0);
    }
    ++drawn;
  }
  cairo_destroy(cr);
  // Flushing completes pending drawing before the surface is used as a source or its data is read
  // directly.
  cairo_surface_flush(strip->Surface());
  images.Register(kCarouselStripImage, strip);
  return drawn;
}

// Column 0 of the cut is column x of the strip; x = 1950 in a three-frame strip gives the copy of
// frame 1.
std::shared_ptr<ui::Bitmap> CutFrame(const ui::Bitmap& strip, int x) {
  std::shared_ptr<ui::Bitmap> cut = ui::Bitmap::Create(kCarouselFrameWidth, kCarouselFrameHeight);
  if (!cut) return nullptr;
  cairo_t* cr = cairo_create(cut->Surface());
  Paint(cr, strip, -x, 0);
  cairo_destroy(cr);
  cairo_surface_flush(cut->Surface());
  return cut;
}

}  // namespace wnd
