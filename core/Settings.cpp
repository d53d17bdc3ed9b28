#include "core/Settings.h"

#include "platform/Platform.h"
#include "util/IniFile.h"
#include "util/Strings.h"

namespace core {

namespace {
bool SwitchOn(const char* key, int64_t absent = 0) {
  return util::IniFile::Load(Settings::FilePath()).GetInt("Settings", key, absent) == 1;
}
}  // namespace

std::string Settings::FilePath() { return platform::Platform::Current().SettingsFilePath(); }

bool Settings::AutoRun() { return SwitchOn("AutoRun"); }
bool Settings::TestEnv() { return SwitchOn("TestEnv"); }
bool Settings::CrashTest() { return SwitchOn("CrashTest"); }
bool Settings::AutoRunRestart() { return SwitchOn("AutoRunRestart", 1); }

std::string Settings::Get(const SettingKey& key) {
  auto value = util::IniFile::Load(FilePath()).Get(key.section, key.name);
  return value ? *value : std::string(key.compiledDefault);
}

int64_t Settings::GetInt(const SettingKey& key) {
  int64_t value = 0;
  if (util::ParseInt64(Get(key), &value)) return value;
  util::ParseInt64(key.compiledDefault, &value);
  return value;
}

}  // namespace core
