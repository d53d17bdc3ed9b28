// Outside text as one name in a fixed place. A server-given product name, version or process
// name becomes part of a file name or a registry key; it must never climb out of that place
// or name another one. Ordinary names pass unchanged.
#pragma once

#include <string>

namespace install {

// `text` as one file-name component: "/", "\", quotes and control characters become "_",
// and a name made only of dots ("." or "..") has its dots replaced too. Empty stays empty.
// A text longer than `maxBytes` is cut there, never inside a UTF-8 character.
std::string SafeFileNamePart(const std::string& text, size_t maxBytes = std::string::npos);

// The longest file name the file system takes, in bytes.
constexpr size_t kMaxFileNameBytes = 255;

// `text` as one registry key component: the same rules ("\" would open a subkey).
inline std::string SafeKeyPart(const std::string& text) { return SafeFileNamePart(text); }

}  // namespace install
