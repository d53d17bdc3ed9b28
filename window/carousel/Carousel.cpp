#include "window/carousel/Carousel.h"

#include "util/Strings.h"

namespace wnd {

Carousel::Carousel(ui::Window& window, const std::string& pictureAreaName)
    : window_(window), pictureArea_(window.FindControl(pictureAreaName)) {
  frameCount_ = CountCarouselFrames(window.Images());
  for (int i = 1;; ++i) {
    auto* dot = window.Find<ui::Option>(util::Format("image_play_option%d", i));
    if (!dot) break;
    dots_.push_back(dot);
  }
}

Carousel::~Carousel() = default;

void Carousel::CollectCaptions(std::vector<std::string>* captions, std::vector<std::string>* extraCaptions) const {
  // Read side by side until neither label exists; a label missing from one list adds nothing
  // to that list.
  for (int k = 1;; ++k) {
    ui::Control* caption = window_.FindControl(util::Format("anima_text_%d", k));
    ui::Control* extra = window_.FindControl(util::Format("anima_text_extra_%d", k));
    if (!caption && !extra) break;
    if (caption) captions->push_back(caption->GetText());
    if (extra) extraCaptions->push_back(extra->GetText());
  }
}

void Carousel::Start(int languageIndex, int softwareId) {
  animator_.reset();
  if (!pictureArea_) return;
  animator_ = std::make_unique<CarouselAnimator>(window_, *pictureArea_, frameCount_);
  std::vector<std::string> captions, extraCaptions;
  CollectCaptions(&captions, &extraCaptions);
  animator_->Prepare(captions, extraCaptions, CaptionStyleFor(languageIndex, softwareId));
  current_ = 1;
  if (!dots_.empty()) {
    dots_[0]->Selected(true, false);
    OnDot(1);
  }
  if (frameCount_ > 1) window_.SetTimer(kTimer, kPeriodMs, [this] { Advance(); });
}

bool Carousel::DotSelected(ui::Control* sender) {
  for (int i = 0; i < static_cast<int>(dots_.size()) && i < kMaxDots; ++i) {
    if (dots_[i] == sender) {
      OnDot(i + 1);
      return true;
    }
  }
  return false;
}

void Carousel::OnDot(int position) {
  window_.SetTimer(kTimer, kPeriodMs, [this] { Advance(); });
  // One frame (or none) has nowhere to slide to.
  if (animator_ && animator_->IsEnabled() && frameCount_ > 1) animator_->Slide(current_, position);
  current_ = position;
}

void Carousel::Advance() {
  if (dots_.empty()) return;
  size_t next = static_cast<size_t>(current_) < dots_.size() ? current_ + 1 : 1;
  ui::Option* dot = dots_[next - 1];
  dot->Selected(true, false);
  DotSelected(dot);
}

void Carousel::Stop() { window_.KillTimer(kTimer); }

}  // namespace wnd
