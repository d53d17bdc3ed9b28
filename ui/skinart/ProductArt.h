// The product pictures of the skin: the carousel frames of the installing page and the
// frames of the waiting window's animation.
#pragma once

#include "ui/skinart/Canvas.h"

namespace skinart {

// Frames are 650 x 300; the captions are drawn over the top third at run time, so the
// pictures keep it calm. index: 0 conversion, 1 cut and merge, 2 AI tools.
void CarouselPicture(Canvas& c, int index);

// One of 21 frames (320 x 320, transparent where the card shows through) that loop once a
// second around the logo and the product name of the waiting window.
void WaitingFrame(Canvas& c, int frame, int frameCount);

}  // namespace skinart
