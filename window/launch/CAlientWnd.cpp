#include "window/launch/CAlientWnd.h"

#include "core/FuntionImpl.h"
#include "core/Reporter.h"
#include "core/Vocabulary.h"
#include "language/LanguageText.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "ui/toolkit/Host.h"
#include "util/Strings.h"

namespace wnd {

namespace {

constexpr const char* kClassName = "CALIENTWND_UI_Frame";
constexpr const char* kLayout = "transWnd.xml";
// The worker's outcome: wparam 0 started, else the start failed (and the user was told).
constexpr uint32_t kMsgStartOutcome = ui::kMsgUser + 1;

// Shared by every waiting window of the process, so a second one goes on where the first
// stopped.
int g_frameCounter = 0;

}  // namespace

void CAlientWnd::Run(int adminFlag, const std::string& quotedProductPath, const std::string& softwareName,
                     int gifDurationSeconds, int languageIndex) {
  auto* window = new CAlientWnd(adminFlag, quotedProductPath, softwareName, gifDurationSeconds, languageIndex);
  if (!window->CreateWnd()) {
    LOG(INFO) << " waiting window cannot be shown";
    delete window;
    return;
  }
  window->RunModal();
}

CAlientWnd::CAlientWnd(int adminFlag, std::string quotedProductPath, std::string softwareName,
                       int gifDurationSeconds, int languageIndex, Starter starter)
    : adminFlag_(adminFlag),
      quotedProductPath_(std::move(quotedProductPath)),
      softwareName_(std::move(softwareName)),
      // A negative stay would never end.
      gifDurationSeconds_(gifDurationSeconds > 0 ? gifDurationSeconds : 0),
      languageIndex_(languageIndex),
      starter_(starter ? std::move(starter) : Starter(&core::FuntionImpl::StartTargetMainExe)) {}

CAlientWnd::~CAlientWnd() {
  if (worker_.joinable()) worker_.join();
}

bool CAlientWnd::CreateWnd() { return Create(nullptr, kLayout, kClassName, softwareName_); }

void CAlientWnd::RunModal() {
  CenterWindow();
  ShowModal();  // deletes this on the way out
}

int CAlientWnd::FrameCounter() { return g_frameCounter; }

void CAlientWnd::InitWindow() {
  foreImage_ = FindControl("foreImage");
  SetTimer(kFrameTimer, kFrameMs);
  worker_ = std::thread([this] { Work(); });
}

void CAlientWnd::Work() {
  int result = starter_(quotedProductPath_, adminFlag_);
  if (result != 0) {
    core::CurrentReporter().AddEvent(telemetry::vocab::category::kOther, telemetry::vocab::action::kFlowError,
                                     telemetry::vocab::flow::kProductStartFailed, false);
    // Blocks until the user has read it; the animation runs on meanwhile.
    platform::Platform::Current().ShowSystemMessage(
        "", language::LanguageText("message_page", "ClickShortcutToLaunchText", languageIndex_));
  }
  workerDone_ = true;
  // The window outlives this thread (it waits for it before it goes), so posting is safe.
  PostMessage(kMsgStartOutcome, result == 0 ? 0 : 1, 0);
}

bool CAlientWnd::HandleCustomMessage(uint32_t message, int64_t wparam, int64_t) {
  if (message != kMsgStartOutcome) return false;
  if (wparam == 0 && gifDurationSeconds_ > 0) {
    SetTimer(kStayTimer, gifDurationSeconds_ * 1000);
  } else {
    Close(0);
  }
  return true;
}

void CAlientWnd::OnTimer(int id) {
  if (id == kFrameTimer) {
    if (foreImage_) foreImage_->SetBkImage(util::Format("skin/gif/bg%.2d.png", g_frameCounter % kFrameCount));
    ++g_frameCounter;
  } else if (id == kStayTimer) {
    KillTimer(kStayTimer);
    Close(0);
  }
}

void CAlientWnd::WaitForWorker() {
  // The worker may be waiting for a message the UI thread shows (GTK's dialog), so the
  // loop keeps running while it finishes.
  if (GetHost() && !workerDone_) GetHost()->RunUntil([this] { return workerDone_.load(); });
  if (worker_.joinable()) worker_.join();
}

void CAlientWnd::OnFinalMessage() {
  WaitForWorker();
  delete this;
}

}  // namespace wnd
