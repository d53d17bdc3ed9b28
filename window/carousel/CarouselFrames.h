// The carousel's pictures: the frames of the skin (skin/anima/1.png, 2.png, ... up to the
// first one missing), each 650 x 300 with its caption drawn on, and the strip "Merge" that
// holds them side by side with frame 1 again after the last, so that a wrap from the last
// frame to the first slides forwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/Bitmap.h"
#include "ui/toolkit/Geometry.h"
#include "ui/toolkit/ImageCache.h"

namespace wnd {

constexpr int kCarouselFrameWidth = 650;
constexpr int kCarouselFrameHeight = 300;
// Names under which the strip and the captioned first frame are registered.
constexpr const char* kCarouselStripImage = "Merge";
constexpr const char* kCarouselFirstFrameImage = "FirstFrame";

// "skin\anima\<n>.png".
std::string CarouselFrameEntry(int number);
// Frames present in the archive, counted from 1 up to the first that cannot be loaded.
int CountCarouselFrames(ui::ImageCache& images);

// How the captions look: the language's carousel family and the product's text colour.
struct CaptionStyle {
  std::string family;
  ui::Color color = 0xFF4A4A4A;
};
// White captions for software id 10, dark grey otherwise.
CaptionStyle CaptionStyleFor(int languageIndex, int softwareId);

// Draws a frame's captions: the main one bold and centred at the top (its first "{n}" is a
// line break), the extra one regular and centred in its own box. Empty texts draw nothing.
void DrawCaptions(ui::Bitmap& frame, const std::string& mainCaption, const std::string& extraCaption,
                  const CaptionStyle& style);

// Where frame 1 is copied again in a strip of `frameCount` frames, in frame widths.
int StripWrapSlot(int frameCount);

// Draws every frame with caption (index number - 1 of each list) and registers "FirstFrame"
// and the strip "Merge" ((frameCount + 1) x 650 by 300) in `images`. Returns the number of
// frames drawn.
int BuildCarouselStrip(ui::ImageCache& images, int frameCount, const std::vector<std::string>& captions,
                       const std::vector<std::string>& extraCaptions, const CaptionStyle& style);

// A frame-sized cut of `strip` whose left edge is at x.
std::shared_ptr<ui::Bitmap> CutFrame(const ui::Bitmap& strip, int x);

}  // namespace wnd
