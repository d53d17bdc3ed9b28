#include "core/DeclaredSettings.h"

#include <cstring>
#include <mutex>

#include "platform/Environment.h"

namespace core {

namespace {

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Never destroyed: keys made by other files' static initialisers may outlive any order.
std::vector<SettingKey>& Registry() {
  static auto* keys = new std::vector<SettingKey>();
  return *keys;
}

bool Same(const SettingKey& a, const SettingKey& b) {
  return std::strcmp(a.section, b.section) == 0 && std::strcmp(a.name, b.name) == 0 &&
         std::strcmp(a.compiledDefault, b.compiledDefault) == 0;
}

// The platform layer sits below this one and reads its location keys itself; they join the
// list from its own table, so the two cannot name different keys.
const std::vector<SettingKey> kPlatformLocations = [] {
  std::vector<SettingKey> keys;
  for (const platform::env::Redirection& location : platform::env::kRedirections)
    keys.emplace_back(platform::env::kSettingsSection, location.settingKey, "");
  return keys;
}();

}  // namespace

SettingKey::SettingKey(const char* section, const char* name, const char* compiledDefault)
    : section(section), name(name), compiledDefault(compiledDefault) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (const SettingKey& known : Registry())
    if (Same(known, *this)) return;
  Registry().push_back(*this);
}

std::vector<SettingKey> DeclaredSettings() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return Registry();
}

}  // namespace core
