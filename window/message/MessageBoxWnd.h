// The installer's one skinned, modal message box. A caller names the kind of message and
// the language; the box takes its layout, icon, texts and buttons from the kind, runs
// modally over its owner and answers which button closed it:
//
//   int answer = wnd::MessageBoxWnd::Show(&mainWindow, wnd::EnumMsgType::Cancel, language);
//   // 1: first button; 2: second button or the close button; 0: closed by the system
//
// A few kinds act on the owner as well: timeout and MD5 boxes post 2943 to it (discard the
// downloaded package) from their first button and their close button alike, and a Yes on
// kinds 1 and 2 hides the box and the owner before the answer comes back (the caller then
// closes the owner). In unattended mode (AutoRun) a box without a second button confirms
// itself after one second (timer 777). UI thread only; the box deletes itself when its
// window is gone.
#pragma once

#include <cstdint>

#include "ui/toolkit/Window.h"
#include "window/message/MessageKinds.h"

namespace wnd {

class MessageBoxWnd : public ui::Window {
 public:
  static constexpr int kAutoConfirmTimer = 777;
  static constexpr int kAutoConfirmMs = 1000;
  // Posted to the owner by kinds 6 and 7: delete the package and its task-info file.
  static constexpr uint32_t kMsgClearDownload = 2943;

  // Creates, shows and runs a box (below); 0 when no box can be made (no UI host, or the
  // layout cannot be built), which callers treat as a dismissal.
  static int Show(ui::Window* owner, EnumMsgType kind, int languageIndex);
  static int Show(ui::Window* owner, int kind, int languageIndex);

  // The two steps of Show, for callers that need the box between them (tests script it).
  // Allocate with new: the box deletes itself once RunModal has finished with it.
  MessageBoxWnd(int kind, int languageIndex);
  // Builds the window over `owner` (null: none) and fills it for the kind; false when it
  // cannot (the box then deletes nothing: the caller still owns it).
  bool CreateBox(ui::Window* owner);
  // Restores a minimised owner, centres the box over it, shows the box and runs it until it
  // closes; returns the close code. The box is deleted before this returns.
  int RunModal();

  int Kind() const { return kind_; }
  int LanguageIndex() const { return languageIndex_; }

 protected:
  void InitWindow() override;
  void Notify(ui::Notification& notification) override;
  void OnTimer(int id) override;
  void OnFinalMessage() override;

 private:
  void Fill();
  void OnYes();
  void PostClearDownloadToOwner();

  int kind_;
  int languageIndex_;
  ui::Control* btnNo_ = nullptr;
};

}  // namespace wnd
