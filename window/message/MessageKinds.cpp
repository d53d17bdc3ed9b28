/*
 * Maps an integer kind to its row of icon and text keys and answers the per-kind questions the box
 * asks: layout, second button, hiding the owner and clearing the download. Rows are looked up by
 * the kind's value, so the table must follow the order of EnumMsgType. Kinds 1 and 5 have empty
 * rows.
 */
#include "window/message/MessageKinds.h"

namespace wnd {

namespace {

constexpr MessageIcon kQuestion = MessageIcon::Question;
constexpr MessageIcon kWarning = MessageIcon::Warning;
constexpr MessageIcon kDefault = MessageIcon::LayoutDefault;

// Indexed by kind. "UrlFailDexText" is the key's real spelling in every language file.
const MessageKind kKinds[] = {
    {kQuestion, "ReplaceDesText", "ReplaceQueText", "ReplaceText", "CancelText"},
    {kDefault, "", "", "", ""},
    {kQuestion, "CancelDesText", "CancelQueText", "YesText", "NoText"},
    {kQuestion, "AppExistDesText", "AppExistQueText", "OkButtonText", ""},
    {kWarning, "PathErrorDesText", "", "OkButtonText", ""},
    {kDefault, "", "", "", ""},
    {kWarning, "InstallRunTimeOutDesText", "InstallRunTimeOutQueText", "ConfirmText", ""},
    {kWarning, "MD5FailDesText", "MD5FailQueText", "ConfirmText", ""},
    {kWarning, "UrlFailDexText", "UrlFailQueText", "ConfirmText", ""},
    {kWarning, "InternetFailDesText", "InternetFailQueText", "ConfirmText", ""},
    {kWarning, "InternetTimeoutDesText", "InternetTimeoutQueText", "ConfirmText", ""},
    {kWarning, "NoEnoughSpaceDesText", "", "OkButtonText", ""},
    {kWarning, "ClickShortcutToLaunchText", "", "ConfirmText", ""},
    {kWarning, "NotSupportSystemDesText", "", "OkButtonText", ""},
};
// With 14 rows the valid kinds are 0 through 13.
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];
// Returned for any kind outside the table, so a caller never reads past it; MessageKindOf(14) or
// MessageKindOf(-1) gives this empty row.
const MessageKind kUnknown = {kDefault, "", "", "", ""};

bool Is(int kind, EnumMsgType type) { return kind == static_cast<int>(type); }

}  // namespace

const MessageKind& MessageKindOf(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind] : kUnknown; }

// Kinds 0 (Replace) and 2 (Cancel).
bool HasSecondButton(int kind) { return Is(kind, EnumMsgType::Replace) || Is(kind, EnumMsgType::Cancel); }

const char* MessageLayoutOf(int kind) {
  return Is(kind, EnumMsgType::FrameworkMissing) ? "MessageBox_down.xml" : "MessageBox.xml";
}

// Callers leave the layout's image alone when this returns null.
const char* MessageIconImage(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Question: return "skin\\message_help.png";
    case MessageIcon::Warning: return "skin\\message_exclamation.png";
    default: return nullptr;
  }
}

// Kinds 1 and 2.
bool YesHidesOwner(int kind) { return Is(kind, EnumMsgType::Blank) || Is(kind, EnumMsgType::Cancel); }

// Kinds 6 and 7.
bool ClearsDownload(int kind) { return Is(kind, EnumMsgType::InstallRunTimeOut) || Is(kind, EnumMsgType::MD5Fail); }

}  // namespace wnd
