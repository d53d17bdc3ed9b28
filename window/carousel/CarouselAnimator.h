// One run of the carousel (made anew each time installation starts): the strip with the
// captions of that run, and the slides from one frame to another across the picture area.
//
// A slide is 25 steps; step k shows the frame-sized cut of the strip at
// start + ((end - start) / 25) x k, where the transition table gives start and end for the
// code 10 x from + to. The steps are paced 50 ms apart by the window's timer 2001 on the UI
// thread, so the window keeps painting and answering input between them. A slide asked for
// while another runs waits for it to finish; slides never overlap. Each step image is cut
// once per run and registered in the window's image cache as "%02d%02d" (code, step).
//
// The picture area keeps "FirstFrame" as its background; the steps are laid over it (the
// control's overlay image), so a later repaint of the window still shows where the last
// slide ended.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "ui/toolkit/Control.h"
#include "ui/toolkit/Window.h"
#include "window/carousel/CarouselFrames.h"

namespace wnd {

class CarouselAnimator {
 public:
  static constexpr int kSteps = 25;
  static constexpr int kStepMs = 50;
  static constexpr int kStepTimer = 2001;

  // `pictureArea` is a control of `window`; both outlive the animator.
  CarouselAnimator(ui::Window& window, ui::Control& pictureArea, int frameCount);
  ~CarouselAnimator();
  CarouselAnimator(const CarouselAnimator&) = delete;
  CarouselAnimator& operator=(const CarouselAnimator&) = delete;

  // Draws the captions onto the frames and registers "FirstFrame" and "Merge"; the picture
  // area then shows "FirstFrame" with nothing laid over it.
  void Prepare(const std::vector<std::string>& captions, const std::vector<std::string>& extraCaptions,
               const CaptionStyle& style);

  // Start and end of a transition in strip pixels; false for codes that do not slide (the
  // same frame, a frame above 5).
  static bool Transition(int code, int frameCount, int* startX, int* endX);
  static std::string StepImageName(int code, int step);

  // Slides from frame `from` to frame `to` (1-based); nothing for codes that do not slide.
  void Slide(int from, int to);
  bool IsSliding() const { return code_ != 0; }
  // Slides asked for and not yet begun.
  size_t QueuedSlides() const { return queued_.size(); }

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  int FrameCount() const { return frameCount_; }
  ui::Control& PictureArea() const { return pictureArea_; }

 private:
  void Begin(int code);
  void Step();
  std::string StepImage(int code, int step);

  ui::Window& window_;
  ui::Control& pictureArea_;
  int frameCount_;
  bool enabled_ = true;
  int code_ = 0;  // the slide under way, 0 when none
  int step_ = 0;  // the last step drawn
  int startX_ = 0, endX_ = 0;
  std::deque<int> queued_;
  std::set<std::string> cut_;  // step images cut from this run's strip
};

}  // namespace wnd
