// The command line of a setup package: Inno Setup's silent switches, the install folder, the
// language, the log and the extra switch. It is built as an argument list (the platform
// starts the package without a shell) and as the one text the log shows.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace install {

// The longest command line a setup package is started with, in characters.
constexpr size_t kMaxSetupCommandLine = 1023;

struct SetupCommandLine {
  std::vector<std::string> args;  // argv[1..]
  std::string text;               // begins with a space; the program path is not in it
};

struct SetupCommandInput {
  std::string installFolder;
  std::string languageCode;
  std::string logPath;      // empty: no /LOG switch
  std::string extraSwitch;  // e.g. " /SOURCE=": followed directly by the installer's name
  std::string installerFileName;  // the installer's own file name
};

SetupCommandLine BuildSetupCommandLine(const SetupCommandInput& input);

// "/LANG=" code for the window's language index; "jp" instead of "ja" for the downloader ids
// whose packages were built with it.
std::string SetupLanguageCode(int languageIndex, int downloaderId);

// The configuration label of the product page for the language index; nullptr outside 0..19.
const char* ProductPageLabel(int languageIndex);

// "<name>_Setup_YYYYMMDDhhmmss.log" for the product name and local time; a name too long for
// the file system is cut so the whole fits.
std::string SetupLogName(const std::string& softwareName, const std::tm& localTime);

}  // namespace install
