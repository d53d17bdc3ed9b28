// The progress bar and its status line: 0-80 from the download, 80-90 while the package is
// checked, 90-99 while it installs, 100 when done.
#include <algorithm>

#include "core/Reporter.h"
#include "install/InstallFlow.h"
#include "telemetry/Vocabulary.h"
#include "ui/toolkit/Progress.h"
#include "util/Strings.h"
#include "window/main/InstallUIMainWnd.h"
#include "language/WindowLanguage.h"

namespace window {

namespace {
namespace vocab = telemetry::vocab;
constexpr int kDownloadShare = 80;
constexpr int kCheckingCeiling = 90;
constexpr int kInstallingCeiling = 99;
}  // namespace

void InstallUIMainWnd::SetProgress(int value) {
  progress_->SetValue(value);
  language_->ShowStatus(progress_->GetValue());
}

// ---- the download: any thread ---------------------------------------------------------------

void InstallUIMainWnd::DownloadProgress(int64_t downloaded, int64_t total) {
  if (total > 0) {
    int64_t none = 0;
    if (packageSize_.compare_exchange_strong(none, total)) {
      core::CurrentReporter().AddEvent(vocab::category::kOther, vocab::action::kPackageSize,
                                       util::Format("%.2fMB", static_cast<double>(total) / 1048576.0).c_str(), false);
    }
  }
  lastDownloaded_ = downloaded;
  lastTotal_ = total;
  // One update waits on the UI thread at a time and shows the latest figures when it runs;
  // it was posted before any message the install thread posts after this call.
  if (!progressPosted_.exchange(true)) PostTask([this] { ApplyDownloadProgress(); });
}

void InstallUIMainWnd::ApplyDownloadProgress() {
  progressPosted_ = false;
  const int64_t total = lastTotal_;
  if (total == 0) return;
  const float share = static_cast<float>(lastDownloaded_.load()) / static_cast<float>(total) * kDownloadShare;
  SetProgress(std::max(0, static_cast<int>(share)));
}

// ---- checking and installing: stage messages and their timers ----------------------------------

void InstallUIMainWnd::OnCheckingStarted(int64_t) {
  SetProgress(kDownloadShare);
  SetTimer(kTimerChecking, 2000);
}

void InstallUIMainWnd::OnCheckingTimer() {
  const int next = progress_->GetValue() + 1;
  if (flow_->verificationDone() == 1 || next > kCheckingCeiling) {
    KillTimer(kTimerChecking);
    return;
  }
  SetProgress(next);
}

void InstallUIMainWnd::OnInstallStarted(int64_t) {
  KillTimer(kTimerChecking);
  SetProgress(kCheckingCeiling);
  SetTimer(kTimerInstalling, 5000);
}

void InstallUIMainWnd::OnInstallingTimer() {
  if (flow_->installDone() != 0 || progress_->GetValue() >= kInstallingCeiling) {
    KillTimer(kTimerInstalling);
    return;
  }
  SetProgress(progress_->GetValue() + 1);
}

}  // namespace window
