// The close request (the close buttons) and the closing sequence (the close message, from
// the close request, from the product start or from the desktop).
#include <filesystem>

#include "core/Reporter.h"
#include "core/Vocabulary.h"
#include "install/InstallFlow.h"
#include "log/Log.h"
#include "telemetry/SingleUserLog.h"
#include "telemetry/report/LogUpload.h"
#include "ui/toolkit/Host.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/TabLayout.h"
#include "window/main/InstallUIMainWnd.h"

namespace window {

namespace {
namespace vocab = telemetry::vocab;

// The downloader config value 2 of the download information asks for the log upload.
constexpr int kUploadLogsConfig = 2;
}  // namespace

void InstallUIMainWnd::RequestClose() {
  if (closeMode_ == CloseMode::kQuiet) {
    ShowWindow(false);
    Close(0);
    return;
  }
  // Yes has already hidden the box and this window.
  if (ShowMessageBox(install::kBoxCancel) == 1) Close(0);
}

std::string InstallUIMainWnd::CurrentCloseStep() const { return CloseStep().label; }

InstallUIMainWnd::CloseStepInfo InstallUIMainWnd::CloseStep() const {
  if (mainTab_->GetCurSel() == 1) {
    const int value = progress_->GetValue();
    if (value < 80) return {vocab::closeLabel::k02, vocab::coreFunc::kDownloading};
    if (value <= 90) return {vocab::closeLabel::k04, vocab::coreFunc::kMd5Check};
    return {vocab::closeLabel::k03, vocab::coreFunc::kInstalling};
  }
  if (pageLayout_->GetCurSel() == 0) return {vocab::closeLabel::k01, vocab::coreFunc::kBeforeDownload};
  if (textFailRetry_ && textFailRetry_->IsVisible()) return {vocab::closeLabel::k05, vocab::coreFunc::kInstalling};
  if (productStarted()) return {vocab::closeLabel::k07, vocab::coreFunc::kStarting};
  return {vocab::closeLabel::k06, vocab::coreFunc::kInstalling};
}

void InstallUIMainWnd::OnClose(int) {
  const CloseStepInfo step = CloseStep();
  auto* telemetry = dynamic_cast<telemetry::CSingleUserLog*>(&core::CurrentReporter());
  if (telemetry && telemetry->DownloaderConfig() == kUploadLogsConfig) {
    const std::string logName = std::filesystem::path(logFilePath_).filename().string();
    telemetry::report::CollectAndUploadLogs(logName, step.label, "", telemetry->PackageUrl());
  }
  // Both go out before the program ends: sent at once, not queued.
  core::Reporter& report = core::CurrentReporter();
  report.AddEvent(vocab::category::kCrashRate, vocab::action::kClose, step.label, true);
  report.AddUserLog_funnel(vocab::category::kCorePublicModule, vocab::action::kClose, 0, vocab::label::kNull,
                           step.state, vocab::eventType::kKeypoint, true, false);
  GetHost()->PostQuit(0);
}

}  // namespace window
