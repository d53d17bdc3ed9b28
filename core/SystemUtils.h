// Small system helpers shared by the installer: registry values under HKLM, file search,
// file versions, the best fixed drive, bus types, the installer-name rule, China time and
// the text conversions. Stateless, safe on any thread, failures as neutral values.
#pragma once

#include <cstdint>
#include <string>

#include "util/Strings.h"

namespace core {

// HKLM text values of at most 259 characters (a longer one reads as empty); empty when the
// key or value is missing.
std::string ReadRegString(const std::string& key, const std::string& valueName);
// Creates the key when missing.
bool WriteRegString(const std::string& key, const std::string& valueName, const std::string& text);

// Depth first through the subfolders of `folder`, in name order: the first
// folder/<sub>/.../name that exists, or empty. Folder links are not followed, so a link
// back to a parent cannot make the search endless.
std::string FindInSubfolders(const std::string& folder, const std::string& name);

// "major.minor.build.revision" of a file's version; Linux files carry none, except this
// program, whose version comes from the build. Empty otherwise.
std::string GetFileVersionText(const std::string& path);

// Moves `path` onto the fixed, non-USB drive with the most space available to us: the
// mount point holding the path is replaced by that drive's. Unchanged when none qualifies.
void MoveToBestFixedDrive(std::string& path);

// Bus type of the drive holding `path` (7 = USB); 0 when unknown.
uint32_t GetDriveBusType(const std::string& path);

// Whether a URL or file name names an installer: judged on its path (before any "?" or "#"),
// true when that is shorter than four characters or ends in ".exe" in any letter case.
bool IsExeName(const std::string& text);

using util::ReplaceAll;

// The current time in UTC+8 as "%04d-%02d-%02d %02d:%02d:%02d".
std::string GetChinaTimeText();
std::string ChinaTimeTextOf(int64_t unixSeconds);

// Text is UTF-8 everywhere on this platform, and the "ANSI" code page is UTF-8: these keep
// their names, convert where a UTF-16 form is asked for, and repair invalid sequences.
std::string WideToUtf8(const std::u16string& text);
std::string WideToUtf8(const std::string& text);
std::u16string Utf8ToWide(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

}  // namespace core
