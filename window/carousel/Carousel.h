// The carousel of the installing page, as the main window keeps it: the frame count, the
// dots ("image_play_option1", "image_play_option2", ...), the frame shown, the automatic
// advance every 7 s on the window's timer 2000, and the animator of the current run.
//
// The main window makes one at initialisation and calls:
//   Start(language, softwareId)  when installation starts (also on Try again): new captions,
//                                frame 1, first dot selected, the 7 s period running
//   DotSelected(sender)          from its "selectchanged" handler (true when it was a dot)
//   Stop()                       when a result arrives (kills timer 2000)
// Timer 2000 and the animator's step timer 2001 carry their own handlers: the window's
// OnTimer never sees them and needs no case for them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/Option.h"
#include "ui/toolkit/Window.h"
#include "window/carousel/CarouselAnimator.h"

namespace wnd {

class Carousel {
 public:
  static constexpr int kTimer = 2000;
  static constexpr int kPeriodMs = 7000;
  // Dots past the fifth cannot be told apart.
  static constexpr int kMaxDots = 5;

  // Counts the frames and finds the picture area and the dots of `window` (which outlives
  // this object).
  explicit Carousel(ui::Window& window, const std::string& pictureAreaName = "image_play");
  ~Carousel();

  int FrameCount() const { return frameCount_; }
  const std::vector<ui::Option*>& Dots() const { return dots_; }
  // 1-based; 1 after Start.
  int CurrentFrame() const { return current_; }
  // Null before the first Start (or when the window has no picture area).
  CarouselAnimator* Animator() const { return animator_.get(); }

  void Start(int languageIndex, int softwareId);
  bool DotSelected(ui::Control* sender);
  // Timer 2000: selects the next dot (after the last, the first), which slides there.
  void Advance();
  void Stop();

 private:
  // Restarts the period and slides to dot `position`.
  void OnDot(int position);
  void CollectCaptions(std::vector<std::string>* captions, std::vector<std::string>* extraCaptions) const;

  ui::Window& window_;
  ui::Control* pictureArea_ = nullptr;
  std::vector<ui::Option*> dots_;
  int frameCount_ = 0;
  int current_ = 1;
  std::unique_ptr<CarouselAnimator> animator_;
};

}  // namespace wnd
