/*
 * A window without a screen. Every call records what the flow asked under one mutex and narrates a
 * short line. Posting a message or closing wakes the condition variable that WaitForMessage and
 * WaitForAttemptEnd block on. Message boxes always answer 1. The start button reports the launch
 * and reaches the flow's startProduct only once a flow is set.
 */
#include "install/HeadlessInstallWindow.h"

#include <algorithm>
#include <chrono>

#include "config/Configure.h"
#include "core/FuntionImpl.h"
#include "core/SystemUtils.h"
#include "install/FlowReports.h"
#include "install/InstallFlow.h"

namespace install {

namespace {
namespace vocab = telemetry::vocab;

// Used only in narration; an unknown message reads as "?".
const char* MessageName(int message) {
  switch (message) {
    case kMsgClearDownload: return "clear the download";
    case kMsgDownloadFailed: return "download failed";
    case kMsgAppDownloaded: return "app package downloaded";
    case kMsgCheckingStarted: return "checking MD5 and signature";
    case kMsgInstallStarted: return "installing";
    case kMsgInstallTimedOut: return "setup package timed out";
    case kMsgInstallFinished: return "installed";
    case kMsgSignatureFailed: return "signature check failed";
    case kMsgNoEnoughSpace: return "not enough disk space";
    case kMsgInstallFailed: return "setup package failed";
    default: return "?";
  }
}
}  // namespace

HeadlessInstallWindow::HeadlessInstallWindow(std::string installPathText) : installPath_(std::move(installPathText)) {}

// Without a narrator the line is dropped.
void HeadlessInstallWindow::Say(const std::string& line) {
  if (narrator_) narrator_(line);
}

void HeadlessInstallWindow::PostCustomMessage(int message, int64_t wParam) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back({message, wParam});
  }
  changed_.notify_all();
  // The narrator runs without the mutex held.
  Say("message " + std::to_string(message) + " (" + MessageName(message) + ", " + std::to_string(wParam) + ")");
}

std::string HeadlessInstallWindow::InstallPathText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return installPath_;
}

void HeadlessInstallWindow::SetInstallPathText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  installPath_ = text;
}

void HeadlessInstallWindow::ShowRunningPage() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++runningPages_;
}

int HeadlessInstallWindow::ShowMessageBox(int kind) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.push_back(kind);
  }
  Say("message box kind " + std::to_string(kind));
  // Every kind of box gets 1, the first button.
  return 1;
}

void HeadlessInstallWindow::DownloadProgress(int64_t downloaded, int64_t total) {
  // Maps progress onto 0..80, so 300 of 1000 bytes gives 24; an unknown or zero total gives 0.
  int percent = total > 0 ? static_cast<int>(static_cast<float>(downloaded) / total * 80) : 0;
  bool report = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastDownloaded_ = downloaded;
    // Narrates only when the tens digit changes. lastPercent_ starts at -1, and -1/10 is 0 in C++,
    // so 0..9% stays silent and the first line comes at 10%. lastDownloaded_ is updated on every
    // call.
    if (percent / 10 != lastPercent_ / 10) {
      lastPercent_ = percent;
      report = true;
    }
  }
  if (report) Say("progress " + std::to_string(std::max(percent, 0)) + " (" + std::to_string(downloaded) + " of " +
                  std::to_string(total) + " bytes)");
}

// Does nothing: there is no timer to start.
void HeadlessInstallWindow::StartDownloadTimer() {}

void HeadlessInstallWindow::ClickStartApp() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++startClicks_;
  }
  // The click is counted even with no flow, but nothing else happens.
  if (!flow_) return;
  Say("start button clicked");
  // The finished page's start button: the product is started, the window closes.
  reports::Event(vocab::category::kDownload, vocab::action::kGa4ProgramLaunch, "", false);
  // Records the funnel's starting step 0, then the launch step 1, before the product starts.
  core::CurrentReporter().AddUserLog_funnel(vocab::category::kDownload, vocab::action::kCoreFuncStart, 0,
                                            vocab::label::kNull, vocab::coreFunc::kStarting,
                                            vocab::eventType::kCoreFunc, false, false);
  core::CurrentReporter().AddUserLog_funnel(vocab::category::kDownload, vocab::action::kProgramLaunch, 1,
                                            vocab::label::kNull, vocab::coreFunc::kStarting,
                                            vocab::eventType::kCoreFunc, false, false);
  flow_->startProduct();
}

bool HeadlessInstallWindow::RunLaunchWindow(const std::string& quotedProductPath, int seconds) {
  // No animation to show: the launch window's own start of the product.
  Say("starting " + quotedProductPath);
  // Runs with the flow's admin label, or 1 without a flow; a -1 result is reported as a failed
  // start.
  if (core::FuntionImpl::StartTargetMainExe(quotedProductPath, flow_ ? flow_->labels().admin : 1) == -1) {
    reports::FlowError(vocab::flow::kProductStartFailed);
    return false;
  }
  return true;
}

// Gives back the key itself as the text.
std::string HeadlessInstallWindow::LanguageText(const std::string& page, const std::string& key) { return key; }

void HeadlessInstallWindow::PostClose() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++closes_;
  }
  changed_.notify_all();
  Say("window closes");
}

std::vector<HeadlessInstallWindow::Posted> HeadlessInstallWindow::messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

std::vector<int> HeadlessInstallWindow::messageIds() const {
  std::vector<int> ids;
  // Goes through messages(), so the lock is held only while the copy is taken.
  for (const Posted& p : messages()) ids.push_back(p.message);
  return ids;
}

std::vector<int> HeadlessInstallWindow::messageBoxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

int HeadlessInstallWindow::runningPages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return runningPages_;
}

int HeadlessInstallWindow::closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}

int HeadlessInstallWindow::startClicks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return startClicks_;
}

int64_t HeadlessInstallWindow::lastDownloaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastDownloaded_;
}

bool HeadlessInstallWindow::WaitForMessage(std::initializer_list<int> ids, int64_t timeoutMs) const {
  std::vector<int> wanted(ids);
  std::unique_lock<std::mutex> lock(mutex_);
  // The check covers all messages posted so far, so one posted before the wait began returns true
  // at once. On timeout the result is the check's last answer.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (const Posted& p : messages_)
      if (std::find(wanted.begin(), wanted.end(), p.message) != wanted.end()) return true;
    return false;
  });
}

bool HeadlessInstallWindow::WaitForAttemptEnd(int64_t timeoutMs) const {
  // The six ends of an attempt: download failed, package downloaded, timed out, installed,
  // signature failed and setup failed.
  return WaitForMessage({kMsgDownloadFailed, kMsgAppDownloaded, kMsgInstallTimedOut, kMsgInstallFinished,
                         kMsgSignatureFailed, kMsgInstallFailed},
                        timeoutMs);
}

}  // namespace install
