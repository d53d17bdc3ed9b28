// The kinds of message box (the values of EnumMsgType, which is what callers pass) and, per
// kind, its icon and the keys of its texts on the "message_page" of a language file.
#pragma once

namespace wnd {

enum class EnumMsgType : int {
  Replace = 0,
  Blank = 1,
  Cancel = 2,
  AppExist = 3,
  PathError = 4,
  FrameworkMissing = 5,  // the alternative layout, whose texts are its own
  InstallRunTimeOut = 6,
  MD5Fail = 7,
  UrlFail = 8,
  InternetFail = 9,
  InternetTimeout = 10,
  NoEnoughSpace = 11,
  ClickShortcutToLaunch = 12,
  NotSupportSystem = 13,
};

enum class MessageIcon { LayoutDefault, Question, Warning };

// Keys are empty where the kind shows no text there (the element then gets an empty text).
struct MessageKind {
  MessageIcon icon;
  const char* describeKey;
  const char* questionKey;
  const char* yesKey;
  const char* noKey;
};

// The row of a kind. Kinds outside 0-13 get an empty row with the layout's icon; kind 5
// is never filled from it.
const MessageKind& MessageKindOf(int kind);
// Only the replace and cancel questions offer a second button.
bool HasSecondButton(int kind);
// "MessageBox_down.xml" for kind 5, "MessageBox.xml" otherwise.
const char* MessageLayoutOf(int kind);
// The background image of `iconimage`; null for the layout's own.
const char* MessageIconImage(MessageIcon icon);
// Whether a Yes also hides the box and its owner (kinds 1 and 2), and whether the first
// button and the close button post 2943 to the owner (kinds 6 and 7).
bool YesHidesOwner(int kind);
bool ClearsDownload(int kind);

}  // namespace wnd
