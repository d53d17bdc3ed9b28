// The other windows and parts the main window drives: message boxes, the carousel of the
// installing page, the launch window, and the texts of the current language.
#include <atomic>
#include <memory>

#include "config/Configure.h"
#include "core/FuntionImpl.h"
#include "install/InstallFlow.h"
#include "language/LanguageText.h"
#include "language/WindowLanguage.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "ui/toolkit/Combo.h"
#include "window/carousel/Carousel.h"
#include "window/launch/CAlientWnd.h"
#include "window/main/InstallUIMainWnd.h"
#include "window/message/MessageBoxWnd.h"

namespace window {

// ---- message boxes ----------------------------------------------------------------------------

int InstallUIMainWnd::ShowMessageBox(int kind) {
  LOG(INFO) << " ShowMsgBox: " << kind;
  auto* box = new wnd::MessageBoxWnd(kind, languageIndex_);
  if (!box->CreateBox(this)) {
    delete box;
    return 0;
  }
  activeBox_ = box;
  const int answer = box->RunModal();  // the box is gone when this returns
  activeBox_ = nullptr;
  return answer;
}

// ---- the carousel -----------------------------------------------------------------------------

void InstallUIMainWnd::StartCarousel() { carousel_->Start(languageIndex_, configure_->Software_id); }

void InstallUIMainWnd::StopCarousel() { carousel_->Stop(); }

// ---- the launch window ----------------------------------------------------------------------

bool InstallUIMainWnd::RunLaunchWindowModal(const std::string& quotedProductPath, int seconds) {
  // The launch window's worker starts the product; its answer says whether a process started.
  auto result = std::make_shared<std::atomic<int>>(-1);
  auto* launch = new wnd::CAlientWnd(adminFlag_, quotedProductPath, softwareName_, seconds, languageIndex_,
                                     [result](const std::string& path, int admin) {
                                       *result = core::FuntionImpl::StartTargetMainExe(path, admin);
                                       return result->load();
                                     });
  if (!launch->CreateWnd()) {
    delete launch;
    return false;
  }
  launch->RunModal();
  return *result == 0;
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
