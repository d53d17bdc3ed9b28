// Install start, Try again, and what the install flow asks of the window.
#include <mutex>

#include "core/Reporter.h"
#include "core/SystemUtils.h"
#include "core/Vocabulary.h"
#include "install/InstallFlow.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "log/Log.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Edit.h"
#include "window/carousel/Carousel.h"
#include "window/main/InstallUIMainWnd.h"

namespace window {

namespace {
namespace vocab = telemetry::vocab;

// Sends one step of the download funnel; each step goes out under the download category with the
// downloading core function and a null label, so callers pick only the action and step number.
void DownloadFunnel(const char* action, int step) {
  core::CurrentReporter().AddUserLog_funnel(vocab::category::kDownload, action, step, vocab::label::kNull,
                                            vocab::coreFunc::kDownloading, vocab::eventType::kCoreFunc, false, false);
}
}  // namespace

// Reports the start, funnel steps 0 and 1, the start time, the language and, when changed, the
// path, and only then hands the work to the install flow.
void InstallUIMainWnd::OnInstallButton() {
  core::Reporter& report = core::CurrentReporter();
  report.AddEvent(vocab::category::kDownload, vocab::action::kGa4DownStart, "", false);
  DownloadFunnel(vocab::action::kCoreFuncStart, 0);
  DownloadFunnel(vocab::action::kDownStart, 1);
  RecordStartTimeOnce();
  report.AddEvent(vocab::category::kOther, vocab::action::kSetLanguage, language::ReportedName(languageIndex_), false);
  // The path event is sent only when the path text differs from the default path.
  if (InstallPathText() != defaultInstallPath_) report.AddEvent(vocab::category::kOther, vocab::action::kSetPath, "", false);
  flow_->BeginInstallTask();
}

void InstallUIMainWnd::RecordStartTimeOnce() {
  // Once per process, however many windows or attempts.
  static std::once_flag once;
  std::call_once(once, [] {
    // The text is read as a date in its first ten characters and an hour in the two characters
    // from index 11; a text shorter than 11 characters makes substr throw std::out_of_range.
    const std::string now = core::GetChinaTimeText();
    core::Reporter& report = core::CurrentReporter();
    report.AddEvent(vocab::category::kDownload, vocab::action::kStartTimeDate, now.substr(0, 10).c_str(), false);
    report.AddEvent(vocab::category::kDownload, vocab::action::kStartTimeHour, now.substr(11, 2).c_str(), false);
  });
}

void InstallUIMainWnd::OnStartAppButton() {
  // The failure view shows all three failure controls: the button is Try again there.
  const bool failureShown = textFailRetry_ && textFailRetry_->IsVisible() && textFailAdvice_ &&
                            textFailAdvice_->IsVisible() && imgWarning_ && imgWarning_->IsVisible();
  // The three failure controls are all visible only on the failed view, so there the button
  // restarts the attempt; on any other view it starts the product.
  if (failureShown) OnTryAgain();
  else StartProductFromFinishPage();
}

void InstallUIMainWnd::OnTryAgain() {
  core::CurrentReporter().AddEvent(vocab::category::kDownload, vocab::action::kGa4ClickTryAgain,
                                   FirstOrRetry().c_str(), false);
  DownloadFunnel(vocab::action::kCoreFuncStart, 0);
  // The retry flag is set before the task begins, and the bar goes back to 0 so the new attempt
  // shows its own download from the start.
  flow_->setRetry(true);
  SetProgress(0);
  flow_->BeginInstallTask();
}

// ---- install::InstallWindow ---------------------------------------------------------------

void InstallUIMainWnd::PostCustomMessage(int message, int64_t wParam) { PostMessage(message, wParam, 0); }

std::string InstallUIMainWnd::InstallPathText() {
  // Notify and SetPathEditText write pathText_ under the same mutex, so another thread can read
  // the path without touching the edit control.
  std::lock_guard<std::mutex> lock(pathMutex_);
  return pathText_;
}

void InstallUIMainWnd::SetInstallPathText(const std::string& text) { SetPathEditText(text); }

void InstallUIMainWnd::ShowRunningPage() { ShowInstallingView(); }

void InstallUIMainWnd::StartDownloadTimer() {
  // With one frame or none the carousel has nothing to rotate; otherwise the one-second timer is
  // set from a task run on the UI thread.
  if (carousel_->FrameCount() <= 1) return;
  PostTask([this] { SetTimer(kTimerDownload, 1000); });
}

void InstallUIMainWnd::ClickStartApp() {
  // From the install thread: the click is handled on the UI thread, after the messages the
  // thread posted before it (the finish page is showing by then).
  PostTask([this] {
    // The window may have closed, or the button be gone, by the time the task runs.
    if (startApp_ && !IsClosed()) SendNotify("click", startApp_, 0);
  });
}

std::string InstallUIMainWnd::LanguageText(const std::string& page, const std::string& key) {
  return language::LanguageText(page, key, languageIndex_);
}

void InstallUIMainWnd::PostClose() { Close(0); }

}  // namespace window
