// Keys the toolkit acts on, as hosts report them (printable text arrives separately as
// UTF-8 through Window::HandleTextInput).
#pragma once

namespace ui {

enum Key : int {
  kKeyNone = 0,
  kKeyLeft,
  kKeyRight,
  kKeyHome,
  kKeyEnd,
  kKeyBackspace,
  kKeyDelete,
  kKeyReturn,
  kKeyTab,
  kKeyEscape,
  kKeyUp,
  kKeyDown,
};

}  // namespace ui
