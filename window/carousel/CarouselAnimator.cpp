/*
 * Runs slides across the picture area. Slide turns a frame pair into a code, checks it against
 * Transition, and either begins it or queues it behind the slide under way. Begin fixes the start
 * and end offsets, draws the first step at once and arms the step timer. Each Step lays a cut of
 * the strip over the area; after the last step it stops the timer and begins the next queued code.
 * Step images are cut once per animator and kept in the window's image cache.
 */
#include "window/carousel/CarouselAnimator.h"

#include "util/Strings.h"

namespace wnd {

namespace {
// Offsets below are multiples of the frame width: frame k begins at (k - 1) x W in the strip.
constexpr int W = kCarouselFrameWidth;
}

CarouselAnimator::CarouselAnimator(ui::Window& window, ui::Control& pictureArea, int frameCount)
    : window_(window), pictureArea_(pictureArea), frameCount_(frameCount) {}

CarouselAnimator::~CarouselAnimator() {
  // The step timer is armed only while a slide is under way, so that is the only case with one to
  // kill.
  if (code_ != 0) window_.KillTimer(kStepTimer);
}

void CarouselAnimator::Prepare(const std::vector<std::string>& captions,
                               const std::vector<std::string>& extraCaptions, const CaptionStyle& style) {
  BuildCarouselStrip(window_.Images(), frameCount_, captions, extraCaptions, style);
  // Clearing the overlay leaves only the new first frame visible, not the last step of an earlier
  // run.
  pictureArea_.SetOverlayImage("");
  pictureArea_.SetBkImage(kCarouselFirstFrameImage);
}

// A wrap to or from frame 1 uses the strip's copy of frame 1 when n places it next to that frame.
// For example, 31 with n = 3 runs forwards from 1300 to 1950; with any other n it runs backwards
// from 1300 to 0.
bool CarouselAnimator::Transition(int code, int n, int* startX, int* endX) {
  int start = 0, end = 0;
  switch (code) {
    case 12: start = 0, end = W; break;
    case 13: start = 0, end = 2 * W; break;
    case 14: start = n == 4 ? 4 * W : 0, end = 3 * W; break;
    case 15: start = n == 5 ? 5 * W : 0, end = 4 * W; break;
    case 21: start = W, end = n == 2 ? 2 * W : 0; break;
    // (code - 21) x W is the left edge of the target frame: 24 gives start 650 and end 1950.
    case 23: case 24: case 25: start = W, end = (code - 20 - 1) * W; break;
    case 31: start = 2 * W, end = n == 3 ? 3 * W : 0; break;
    case 32: case 34: case 35: start = 2 * W, end = (code - 30 - 1) * W; break;
    case 41: start = 3 * W, end = n == 4 ? 4 * W : 0; break;
    case 42: case 43: case 45: start = 3 * W, end = (code - 40 - 1) * W; break;
    case 51: start = 4 * W, end = n == 5 ? 5 * W : 0; break;
    case 52: case 53: case 54: start = 4 * W, end = (code - 50 - 1) * W; break;
    default: return false;
  }
  *startX = start;
  *endX = end;
  return true;
}

std::string CarouselAnimator::StepImageName(int code, int step) { return util::Format("%02d%02d", code, step); }

void CarouselAnimator::Slide(int from, int to) {
  int code = 10 * from + to;
  int start = 0, end = 0;
  // Codes that do not slide are dropped before queueing, so the queue holds only codes that slide.
  if (!Transition(code, frameCount_, &start, &end)) return;
  if (code_ != 0) {
    // Requests made during a slide wait in the order they were made and begin one after another.
    queued_.push_back(code);
    return;
  }
  Begin(code);
}

void CarouselAnimator::Begin(int code) {
  code_ = code;
  step_ = 0;
  // Every code reaching here has already passed Transition in Slide, so its result is not checked
  // again.
  Transition(code, frameCount_, &startX_, &endX_);
  // The first step shows at once; each later one 50 ms after the one before.
  window_.SetTimer(kStepTimer, kStepMs, [this] { Step(); });
  Step();
}

void CarouselAnimator::Step() {
  ++step_;
  std::string name = StepImage(code_, step_);
  pictureArea_.SetOverlayImage(name);
  // The picture area and its dots only: the rest of the window is as it was.
  window_.RepaintControl(&pictureArea_);
  if (step_ < kSteps) return;
  window_.KillTimer(kStepTimer);
  code_ = 0;
  if (!queued_.empty()) {
    int next = queued_.front();
    queued_.pop_front();
    Begin(next);
  }
}

std::string CarouselAnimator::StepImage(int code, int step) {
  std::string name = StepImageName(code, step);
  // insert reports true only the first time a name is seen by this animator, so each step image is
  // cut and registered once and later slides with the same code reuse it.
  if (cut_.insert(name).second) {
    std::shared_ptr<ui::Bitmap> strip = window_.Images().Get(kCarouselStripImage);
    // With 650-wide frames the step size divides exactly: 1300 / 25 = 52, so step 25 of code 13
    // lands on 1300.
    int x = startX_ + ((endX_ - startX_) / kSteps) * step;
    if (strip) window_.Images().Register(name, CutFrame(*strip, x));
  }
  return name;
}

}  // namespace wnd
