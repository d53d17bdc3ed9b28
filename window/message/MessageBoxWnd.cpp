/*
 * Shows one skinned modal box for a message kind and turns its buttons, keys, auto-confirm timer
 * and closes into a close code. Show allocates the box, CreateBox builds its window, and
 * InitWindow then fills it from the kind's row and may start the timer. RunModal brings the owner
 * back, centres the box and runs the modal loop. OnFinalMessage deletes the box when its window
 * ends, so nothing may touch it once RunModal returns. Yes and the close button post the
 * clear-download message to the owner for kinds 6 and 7 before closing.
 */
#include "window/message/MessageBoxWnd.h"

#include <string>

#include "core/Settings.h"
#include "language/LanguageText.h"
#include "log/Log.h"

namespace wnd {

namespace {

constexpr const char* kClassName = "MESSAGEBOX_UI_Frame";
constexpr const char* kTitle = "MSGUIDemo";
constexpr const char* kMessagePage = "message_page";

std::string MessageText(const char* key, int languageIndex) {
  // An empty key gives an empty text without asking the language file; kind 4, for example, has no
  // question key, so msg_question is blanked.
  return *key ? language::LanguageText(kMessagePage, key, languageIndex) : std::string();
}

}  // namespace

int MessageBoxWnd::Show(ui::Window* owner, EnumMsgType kind, int languageIndex) {
  return Show(owner, static_cast<int>(kind), languageIndex);
}

int MessageBoxWnd::Show(ui::Window* owner, int kind, int languageIndex) {
  // The box goes on the heap because it deletes itself when its window ends.
  auto* box = new MessageBoxWnd(kind, languageIndex);
  // If creation fails the caller still owns the box, so it is deleted here and the answer 0 counts
  // as a dismissal.
  if (!box->CreateBox(owner)) {
    delete box;
    LOG(INFO) << " message box " << kind << " cannot be shown";
    return 0;
  }
  return box->RunModal();
}

MessageBoxWnd::MessageBoxWnd(int kind, int languageIndex) : kind_(kind), languageIndex_(languageIndex) {}

bool MessageBoxWnd::CreateBox(ui::Window* owner) { return Create(owner, MessageLayoutOf(kind_), kClassName, kTitle); }

int MessageBoxWnd::RunModal() {
  // Without a live window no final message will arrive to delete the box, so it deletes itself and
  // answers 0.
  if (!IsCreated() || IsClosed()) {
    delete this;
    return 0;
  }
  // A minimised installer comes back into view first, so the box has something to sit on.
  if (ui::Window* owner = Owner()) owner->Restore();
  // In the test, an owner at 100,80 sized 650x360 puts a 500x190 box at 175,165.
  CenterWindow();
  return ShowModal();  // deletes this on the way out
}

void MessageBoxWnd::InitWindow() {
  // Cached before Fill, because Fill hides it and the auto-confirm check below reads its
  // visibility after Fill.
  btnNo_ = FindControl("btn_no");
  // Return answers as the first button, Escape as the close button.
  SetDialogKeys("btn_yes", "closebtn");
  // Kind 5 keeps the texts, icon and buttons of its own layout.
  if (kind_ != static_cast<int>(EnumMsgType::FrameworkMissing)) Fill();
  // Unattended runs answer every box that offers only one answer; a question waits.
  if (core::Settings::AutoRun() && !(btnNo_ && btnNo_->IsVisible())) SetTimer(kAutoConfirmTimer, kAutoConfirmMs);
}

void MessageBoxWnd::Fill() {
  const MessageKind& kind = MessageKindOf(kind_);
  // LayoutDefault gives null, which leaves the layout's own image in place.
  if (const char* icon = MessageIconImage(kind.icon)) {
    if (ui::Control* iconImage = FindControl("iconimage")) iconImage->SetBkImage(icon);
  }
  // Only kinds 0 and 2 keep btn_no, and a hidden btn_no is what lets InitWindow start the
  // auto-confirm timer.
  if (btnNo_ && !HasSecondButton(kind_)) btnNo_->SetVisible(false);
  const std::pair<const char*, const char*> texts[] = {
      {"btn_yes", kind.yesKey},
      {"btn_no", kind.noKey},
      {"msg_describe", kind.describeKey},
      {"msg_question", kind.questionKey},
  };
  for (const auto& [control, key] : texts) {
    // Controls that the layout lacks are skipped.
    if (ui::Control* c = FindControl(control)) c->SetText(MessageText(key, languageIndex_));
  }
}

void MessageBoxWnd::Notify(ui::Notification& notification) {
  if (notification.type != "click" || !notification.sender) return;
  const std::string& name = notification.sender->Name();
  if (name == "closebtn") {
    // The close button clears the download just as Yes does, but it answers 2.
    if (ClearsDownload(kind_)) PostClearDownloadToOwner();
    Close(2);
  } else if (name == "btn_yes") {
    OnYes();
  } else if (name == "btn_no") {
    // No never clears the download.
    Close(2);
  } else if (name == "minbtn") {
    Minimise();
  }
}

void MessageBoxWnd::OnYes() {
  // The box and its owner are hidden before Close, so neither stays on screen while the caller
  // acts on the answer.
  if (YesHidesOwner(kind_)) {
    // The caller closes the owner on this answer; both go out of sight at once.
    ShowWindow(false);
    if (ui::Window* owner = Owner()) owner->ShowWindow(false);
  }
  if (ClearsDownload(kind_)) PostClearDownloadToOwner();
  Close(1);
}

void MessageBoxWnd::PostClearDownloadToOwner() {
  if (ui::Window* owner = Owner()) owner->PostMessage(kMsgClearDownload, 0, 0);
}

void MessageBoxWnd::OnTimer(int id) {
  if (id != kAutoConfirmTimer) return;
  // Killed first so the timer confirms only once; OnYes then acts exactly as a click on the first
  // button.
  KillTimer(kAutoConfirmTimer);
  OnYes();
}

// Deleting here is what keeps RunModal's promise that the box is gone once it returns.
void MessageBoxWnd::OnFinalMessage() { delete this; }

}  // namespace wnd
