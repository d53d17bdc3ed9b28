#include "core/Settings.h"

#include <mutex>
#include <map>

#include "log/Log.h"
#include "platform/Platform.h"
#include "platform/PrivateFiles.h"
#include "util/IniFile.h"
#include "util/Strings.h"

namespace core {

namespace {

// The settings file sits beside the program, often in a downloads folder: it counts only when
// nobody but us or root could have written it, since it can redirect every service, switch
// on test modes and add trust anchors.
util::IniFile Load() {
  const std::string path = Settings::FilePath();
  std::string text;
  const platform::FileTrust trust = platform::ReadTrustedFile(path, &text);
  NoteFileTrust("Settings file", path, trust);
  return trust == platform::FileTrust::Trusted ? util::IniFile::Parse(text) : util::IniFile();
}

const SettingKey kAutoRun{"Settings", "AutoRun", "0"};
const SettingKey kTestEnv{"Settings", "TestEnv", "0"};
const SettingKey kCrashTest{"Settings", "CrashTest", "0"};
const SettingKey kAutoRunRestart{"Settings", "AutoRunRestart", "1"};

bool SwitchOn(const SettingKey& key) {
  return Load().GetInt(key.section, key.name, util::ParseLeadingInt(key.compiledDefault)) == 1;
}

}  // namespace

void NoteFileTrust(const std::string& what, const std::string& path, platform::FileTrust trust) {
  // Files are read afresh on every query: a refusal is logged when it begins, not each time.
  static std::mutex mutex;
  static std::map<std::string, platform::FileTrust> last;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto [entry, added] = last.emplace(path, trust);
    if (!added && entry->second == trust) return;
    entry->second = trust;
  }
  if (trust == platform::FileTrust::Trusted || trust == platform::FileTrust::Missing) return;
  LOG(INFO) << " " << what << " " << path << " ignored: " << platform::FileTrustText(trust);
}

std::string Settings::FilePath() { return platform::Platform::Current().SettingsFilePath(); }

bool Settings::AutoRun() { return SwitchOn(kAutoRun); }
bool Settings::TestEnv() { return SwitchOn(kTestEnv); }
bool Settings::CrashTest() { return SwitchOn(kCrashTest); }
bool Settings::AutoRunRestart() { return SwitchOn(kAutoRunRestart); }

std::string Settings::Get(const SettingKey& key) {
  auto value = Load().Get(key.section, key.name);
  return value ? *value : std::string(key.compiledDefault);
}

int64_t Settings::GetInt(const SettingKey& key) {
  int64_t value = 0;
  if (util::ParseInt64(Get(key), &value)) return value;
  util::ParseInt64(key.compiledDefault, &value);
  return value;
}

}  // namespace core
