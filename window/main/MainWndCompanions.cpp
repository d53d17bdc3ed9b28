// The other windows and parts the main window drives: message boxes, the carousel of the
// installing page, the launch window, and the texts of the current language.
#include "core/Log.h"
#include "core/FuntionImpl.h"
#include "install/FlowReports.h"
#include "install/InstallFlow.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "language/WindowLanguage.h"
#include "platform/Platform.h"
#include "telemetry/Vocabulary.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Option.h"
#include "util/Strings.h"
#include "window/main/InstallUIMainWnd.h"

namespace window {

// ---- message boxes ----------------------------------------------------------------------------

int InstallUIMainWnd::ShowMessageBox(int kind) {
  LOG(INFO) << " ShowMsgBox: " << kind;
  // The skinned boxes join here; until then a box counts as dismissed.
  return 2;
}

// ---- the carousel -----------------------------------------------------------------------------

int InstallUIMainWnd::CountCarouselFrames() {
  int frames = 0;
  while (Images().Load(util::Format("skin\\anima\\%d.png", frames + 1))) ++frames;
  return frames;
}

void InstallUIMainWnd::StartCarousel() {
  if (!carouselDots_.empty()) carouselDots_.front()->Selected(true);
  if (carouselArea_) carouselArea_->SetBkImage("skin\\anima\\1.png");
  if (carouselFrames_ > 1) SetTimer(kTimerCarousel, carouselPeriodMs_);
}

void InstallUIMainWnd::StopCarousel() { KillTimer(kTimerCarousel); }

void InstallUIMainWnd::OnCarouselDotSelected(ui::Control* sender) {
  for (size_t i = 0; i < carouselDots_.size() && i < 5; ++i) {
    if (carouselDots_[i] != sender) continue;
    SetTimer(kTimerCarousel, carouselPeriodMs_);
    return;
  }
}

void InstallUIMainWnd::OnCarouselTimer() {}

// ---- the launch window ----------------------------------------------------------------------

bool InstallUIMainWnd::RunLaunchWindowModal(const std::string& quotedProductPath, int seconds) {
  // The animated launch window joins here; until then the product is started directly.
  if (core::FuntionImpl::StartTargetMainExe(quotedProductPath, adminFlag_) != -1) return true;
  install::reports::FlowError(telemetry::vocab::flow::kProductStartFailed);
  return false;
}

// ---- languages ----------------------------------------------------------------------------

void InstallUIMainWnd::ApplyInitialLanguage() {
  ApplyLanguage(language::SelectInitialLanguage(languageCombo_, platform::Platform::Current().UserUiLanguage()));
}

void InstallUIMainWnd::ApplyLanguage(int index) {
  languageIndex_ = index;
  if (flow_) flow_->setLanguageIndex(index);
  language_->Apply(index, configure_->Site_id);
}

}  // namespace window
