#include "core/Settings.h"

#include "platform/Platform.h"
#include "util/IniFile.h"
#include "util/Strings.h"

namespace core {

namespace {

const SettingKey kAutoRun{"Settings", "AutoRun", "0"};
const SettingKey kTestEnv{"Settings", "TestEnv", "0"};
const SettingKey kCrashTest{"Settings", "CrashTest", "0"};

bool SwitchOn(const SettingKey& key) {
  return util::IniFile::Load(Settings::FilePath())
             .GetInt(key.section, key.name, util::ParseLeadingInt(key.compiledDefault)) == 1;
}

}  // namespace

std::string Settings::FilePath() { return platform::Platform::Current().SettingsFilePath(); }

bool Settings::AutoRun() { return SwitchOn(kAutoRun); }
bool Settings::TestEnv() { return SwitchOn(kTestEnv); }
bool Settings::CrashTest() { return SwitchOn(kCrashTest); }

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
