// The settings file "qz_downloader.cfg" beside the executable (INI). It is read afresh on
// every query: testers edit it while the program runs, and nothing is cached. A file that
// another user (not root) owns, or that others may write, is ignored with a log line, as if
// it were missing.
//
// The switches of section "Settings" are on only when the key's integer value is
// exactly 1. Every other value that the product leaves to the implementer (service hosts,
// measurement ids, time limits...) is a SettingKey: a section, a key and a compiled default
// (a CMake cache variable); the file overrides the default when it holds the key.
//
// Every setting, the switches included, is a SettingKey defined once, in a library, and joins
// the list of declared settings when it is made (DeclaredSettings.h); the README's settings
// reference is tested against that list.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PrivateFiles.h"

namespace core {

struct SettingKey {
  // Joins DeclaredSettings(). The texts are literals: they are kept, not copied.
  SettingKey(const char* section, const char* name, const char* compiledDefault);

  const char* section;
  const char* name;
  const char* compiledDefault;
};

// Records how a file that steers the program was judged when read, and logs " <what> <path>
// ignored: <reason>" when it starts being refused (not on every read).
void NoteFileTrust(const std::string& what, const std::string& path, platform::FileTrust trust);

class Settings {
 public:
  static std::string FilePath();

  static bool AutoRun();    // unattended test mode
  static bool TestEnv();    // test endpoints
  static bool CrashTest();  // crash test from the window's click handling
  // AutoRun starts the program again after a finished install (the testers' endless loop);
  // "AutoRunRestart" other than 1 ends the run after one install instead. Default 1.
  static bool AutoRunRestart();

  static std::string Get(const SettingKey& key);
  // The value as a decimal integer; the compiled default when the file's value is not one.
  static int64_t GetInt(const SettingKey& key);
};

}  // namespace core
