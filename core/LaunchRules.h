// Two naming rules of the launch: the work folder, derived from the chosen download URL,
// and the cross id, derived from the installer's own file name.
#pragma once

#include <string>

namespace core {

// The text between the last "/" of the URL's path (query and fragment left out) and the
// first "." after it; empty when either is missing ("https://h/Brindle_setup.v2.exe?t=a/b"
// gives "Brindle_setup").
std::string DownloadBaseName(const std::string& url);

// The temporary folder joined with the URL's base name, created as a private folder (ours,
// 0700, no symlink). The bare temporary folder, with nothing created, when the URL has no
// base name, and also when that folder exists but is not ours to use.
std::string PrepareWorkFolder(const std::string& url, const std::string& tempFolder);

// From the installer's path: its file name's part between the last "_" and the last "."
// ("Brindle_setup_ab12.exe" gives "ab12"); empty when either is missing or they are in the
// wrong order.
std::string CrossIdOf(const std::string& executablePath);

}  // namespace core
