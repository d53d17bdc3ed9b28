// The views of the window's states. Each function puts every control its view depends on
// into that view's state, whatever the window showed before, so no state is ever shown half
// applied: Welcome (and its collapse), Panel open, Installing, Failed and Finished.
#include "core/Settings.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/TabLayout.h"
#include "window/main/InstallUIMainWnd.h"

namespace window {

namespace {
constexpr int kMainWelcomePage = 0, kMainInstallingPage = 1;
constexpr int kInstallSubView = 0, kResultSubView = 1;
constexpr const char* kWelcomeBackground = "skin\\backgroud.png";
constexpr const char* kResultBackground = "skin/backgroud_complete.png";
constexpr const char* kFinishLabelFailure = "Install failed, please install again!";
}  // namespace

void InstallUIMainWnd::ResizeKeepingTopLeft(int height) { ResizeClient(kWidth, height); }

void InstallUIMainWnd::SetFailureControlsVisible(bool visible) {
  for (ui::Control* control : {textFailRetry_, textFailAdvice_, imgWarning_})
    if (control) control->SetVisible(visible);
}

// The creeping stages belong to one attempt: a later attempt starts from its own download.
void InstallUIMainWnd::StopProgressTimers() {
  KillTimer(kTimerChecking);
  KillTimer(kTimerInstalling);
}

void InstallUIMainWnd::ShowWelcomeView() {
  StopCarousel();
  StopProgressTimers();
  mainTab_->SelectItem(kMainWelcomePage);
  pageLayout_->SelectItem(kInstallSubView);
  SetFailureControlsVisible(false);
  if (backgroundLayout_) backgroundLayout_->SetBkImage(kWelcomeBackground);
  closeBtn_->SetEnabled(true);
  // The lower panel is closed: both toggles start from "closed" again.
  settingsPanelOpen_ = licencePanelOpen_ = false;
  ResizeKeepingTopLeft(kCollapsedHeight);
}

void InstallUIMainWnd::ShowPanelView(int setLayoutPage) {
  mainTab_->SelectItem(kMainWelcomePage);
  pageLayout_->SelectItem(kInstallSubView);
  setLayout_->SelectItem(setLayoutPage);
  ResizeKeepingTopLeft(kExpandedHeight);
}

void InstallUIMainWnd::ShowInstallingView() {
  StopProgressTimers();
  ResizeKeepingTopLeft(kCollapsedHeight);
  CenterWindow();
  settingsPanelOpen_ = licencePanelOpen_ = false;
  SetProgress(0);
  SetFailureControlsVisible(false);
  startApp_->SetText(LanguageText("install_page", "start_app"));
  startApp_->SetVisible(true);
  startApp_->SetEnabled(true);
  if (backgroundLayout_) backgroundLayout_->SetBkImage(kResultBackground);
  mainTab_->SelectItem(kMainInstallingPage);
  pageLayout_->SelectItem(kResultSubView);
  closeBtn_->SetEnabled(true);
  StartCarousel();
}

// Failed and Finished share the result sub-view; they differ in the failure line, advice and
// warning sign, and in what the start button says and does.
void InstallUIMainWnd::ShowResultView(bool failed) {
  StopCarousel();
  StopProgressTimers();
  if (failed) {
    if (ui::Control* finishLabel = FindControl("finish_label")) finishLabel->SetText(kFinishLabelFailure);
  }
  SetFailureControlsVisible(failed);
  startApp_->SetEnabled(true);
  startApp_->SetText(LanguageText("install_page", failed ? "retry_btn" : "start_app"));
  startApp_->SetVisible(true);
  if (textStartShortcut_) textStartShortcut_->SetVisible(false);
  closeBtn_->SetEnabled(true);
  mainTab_->SelectItem(kMainWelcomePage);
  pageLayout_->SelectItem(kResultSubView);
  ResizeKeepingTopLeft(kCollapsedHeight);
  if (failed && core::Settings::AutoRun()) SetTimer(kTimerAutoRetry, 1000);
}

void InstallUIMainWnd::ShowFailedView() { ShowResultView(true); }

void InstallUIMainWnd::ShowFinishedView() { ShowResultView(false); }

}  // namespace window
