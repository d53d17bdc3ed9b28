// The install flow's results: failure and success messages, the failure view's advice link,
// starting the product from the finish page, and the unattended clicks.
#include <filesystem>

#include "config/Configure.h"
#include "core/FuntionImpl.h"
#include "core/Reporter.h"
#include "core/SystemUtils.h"
#include "core/Vocabulary.h"
#include "http/CdnUrl.h"
#include "install/InstallFlow.h"
#include "install/LanguageHandOver.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "ui/toolkit/Button.h"
#include "window/main/InstallUIMainWnd.h"

namespace window {

namespace {
namespace vocab = telemetry::vocab;

// Codes carried by the download-failed message that choose its box; any other code gets the
// URL-failure box.
constexpr int64_t kNoNetwork = 9, kNoProgress = 10, kCdnFailureLimit = 11;

void DeleteIfPresent(const std::string& path) {
  platform::Platform& os = platform::Platform::Current();
  // Only existing files are deleted, so a file that was never written is skipped.
  if (os.FileExists(path)) os.DeleteFile(path);
}
}  // namespace

// ---- messages ----------------------------------------------------------------------------

void InstallUIMainWnd::OnClearDownload(int64_t) {
  const install::PackageFiles files = flow_->getPackageFiles();
  DeleteIfPresent(files.package);
  DeleteIfPresent(files.taskInfo);
}

// Code 9 shows the no-network box, 10 the timeout box, 11 counts one more request on the flow and
// shows the timeout box too, any other code the URL box; then the failure is reported, the failed
// view shown and the download timer stopped.
void InstallUIMainWnd::OnDownloadFailed(int64_t code) {
  if (code == kNoNetwork) {
    ShowMessageBox(install::kBoxInternetFail);
  } else if (code == kNoProgress) {
    ShowMessageBox(install::kBoxInternetTimeout);
  } else if (code == kCdnFailureLimit) {
    flow_->incrementRequestCounter();
    ShowMessageBox(install::kBoxInternetTimeout);
  } else {
    ShowMessageBox(install::kBoxUrlFail);
  }
  core::CurrentReporter().AddEvent(vocab::category::kDownload, vocab::action::kGa4DownFail, FirstOrRetry().c_str(),
                                   false);
  ShowFailedView();
  closeMode_ = CloseMode::kQuiet;
  KillTimer(kTimerDownload);
}

void InstallUIMainWnd::OnAppDownloaded(int64_t) {
  // The bar is filled and the language handed over before the finished view shows.
  SetProgress(100);
  install::HandOverLanguage(configure_->Downloader_id, languageIndex_, configure_->Software_name);
  ShowFinishedView();
  closeMode_ = CloseMode::kQuiet;
}

// 2948, and 2952 (the package ended with an exit code other than 0): a failed attempt whose
// box says the installation file may be corrupt and asks to install again.
void InstallUIMainWnd::OnInstallTimedOut(int64_t) {
  KillTimer(kTimerDownload);
  ShowFailedView();
  ShowMessageBox(install::kBoxInstallRunTimeOut);
  closeMode_ = CloseMode::kQuiet;
}

void InstallUIMainWnd::OnInstallFinished(int64_t) {
  ShowFinishedView();
  closeMode_ = CloseMode::kQuiet;
}

void InstallUIMainWnd::OnSignatureFailed(int64_t) {
  ShowMessageBox(install::kBoxMd5Fail);
  ShowFailedView();
  closeMode_ = CloseMode::kQuiet;
}

void InstallUIMainWnd::OnNoEnoughSpace(int64_t) {
  ShowMessageBox(install::kBoxNoEnoughSpace);
  // Back to the Install sub-view; the close mode stays as it was.
  ShowWelcomeView();
}

// ---- the failure view's advice link ---------------------------------------------------------

std::string InstallUIMainWnd::adviceUrl() const {
  // The flow's used URL comes first; when it is empty, the first candidate fitting the download
  // mode is taken: a non-CDN one for modes 1 and 3, a CDN one for mode 2, none for other modes.
  std::string url = flow_ ? flow_->usedUrl() : "";
  if (url.empty() && configure_) {
    const int mode = configure_->Downloader_config;
    for (const std::string& candidate : configure_->candidateUrls) {
      const bool cdn = http::IsCdnUrl(candidate);
      if (((mode == 1 || mode == 3) && !cdn) || (mode == 2 && cdn)) {
        url = candidate;
        break;
      }
    }
  }
  // With no URL the link opens nothing.
  if (url.empty()) return "";
  const std::string self = platform::Platform::Current().OwnExecutablePath();
  const std::string fileName = std::filesystem::path(self).filename().string();
  // The rnclid is the part of the executable's name after its last '_' and before its last '.':
  // "setup_ab12.exe" gives "ab12" and appends "?rnclid=ab12&package=setup_ab12.exe"; with no '.'
  // after the '_' the whole rest is used, and with no '_' the URL is returned bare.
  const size_t underscore = fileName.rfind('_');
  if (underscore != std::string::npos) {
    const size_t dot = fileName.rfind('.');
    const std::string rnclid =
        dot != std::string::npos && dot > underscore ? fileName.substr(underscore + 1, dot - underscore - 1)
                                                     : fileName.substr(underscore + 1);
    url += "?rnclid=" + rnclid + "&package=" + fileName;
  }
  return url;
}

void InstallUIMainWnd::OnAdviceLink() {
  // The click is reported even when no URL can be built.
  core::CurrentReporter().AddEvent(vocab::category::kDownload, vocab::action::kGa4ClickInstallLink,
                                   FirstOrRetry().c_str(), false);
  const std::string url = adviceUrl();
  if (url.empty()) return;
  LOG(INFO) << " Open Advice Url: " << url;
  platform::Platform::Current().OpenWithDefaultApp(url);
}

// ---- starting the product -------------------------------------------------------------------

void InstallUIMainWnd::StartProductFromFinishPage() {
  // A second press (or the flow's own click after the user's) must not start it twice.
  if (productStarting_) return;
  // A package whose download name is not an executable is only shown in its folder;
  // productStarting_ stays false, so each press shows it again.
  if (!core::IsExeName(configure_->Extra_download_url)) {
    // An app package is only shown in the file manager.
    platform::Platform::Current().ShowInFileManager(flow_->downloadFolder() + "/" + flow_->getPackageFileName(true));
    return;
  }
  // When the net-frame check will show, the GIF duration drops to 0 here and in the flow, and the
  // launch event's last argument is then true.
  if (core::FuntionImpl::WillShowNetFrameCheck(flow_->getInstallFolder())) {
    gifDuration_ = 0;
    flow_->setGifDuration(0);
  }
  // Set before reporting and starting, so a click arriving after this is turned away.
  productStarting_ = true;
  core::Reporter& report = core::CurrentReporter();
  report.AddEvent(vocab::category::kDownload, vocab::action::kGa4ProgramLaunch, "", gifDuration_ == 0);
  // Funnel steps 0 and 1 go out under the starting core function.
  for (const auto& [action, step] :
       {std::pair{vocab::action::kCoreFuncStart, 0}, std::pair{vocab::action::kProgramLaunch, 1}})
    report.AddUserLog_funnel(vocab::category::kDownload, action, step, vocab::label::kNull, vocab::coreFunc::kStarting,
                             vocab::eventType::kCoreFunc, false, false);
  flow_->startProduct();
}

bool InstallUIMainWnd::RunLaunchWindow(const std::string& quotedProductPath, int seconds) {
  // The main window is hidden while the modal launch window runs; its result is passed back.
  ShowWindow(false);
  return RunLaunchWindowModal(quotedProductPath, seconds);
}

// ---- unattended mode ----------------------------------------------------------------------

void InstallUIMainWnd::OnAutoInstallTimer() {
  // Each auto timer is killed first so it fires once; the synthetic click goes through Notify like
  // a user click.
  KillTimer(kTimerAutoInstall);
  if (installBtn_) SendNotify("click", installBtn_, 0);
}

void InstallUIMainWnd::OnAutoRetryTimer() {
  KillTimer(kTimerAutoRetry);
  // On the failed view this click means Try again, through OnStartAppButton.
  if (startApp_) SendNotify("click", startApp_, 0);
}

}  // namespace window
