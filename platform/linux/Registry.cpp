// The registry of this platform: one RegistryStore per hive. HKLM lives in /var/lib/brindle
// when we run as root (the administrator that HKLM writes need on Windows), else in the
// user's state folder; HKCU is always the user's. $BRINDLE_REGISTRY_DIR redirects both.
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/RegistryStore.h"

namespace platform {

using linuxos::RegistryStore;

std::string LinuxPlatform::RegistryFolder(Hive hive) {
  std::string dir = Redirected(env::kRegistryDir);
  if (!dir.empty()) return dir;
  if (hive == Hive::LocalMachine && ::geteuid() == 0) return "/var/lib/brindle";
  std::string state = EnvironmentVariable("XDG_STATE_HOME");
  if (state.empty() || state[0] != '/') state = HomeFolder() + "/.local/state";
  return state + "/brindle";
}

namespace {
std::shared_ptr<RegistryStore> StoreOf(LinuxPlatform& platform, Hive hive) {
  std::string dir = platform.RegistryFolder(hive);
  // Only we may change the stores: the folder is private (root's HKLM included), so neither
  // the database nor the journal files beside it can be swapped or read by others.
  if (!platform.EnsurePrivateFolder(dir)) return nullptr;
  return RegistryStore::Open(dir + (hive == Hive::LocalMachine ? "/HKLM.sqlite" : "/HKCU.sqlite"));
}
}  // namespace

bool LinuxPlatform::RegKeyExists(Hive hive, const std::string& key, RegView) {
  auto store = StoreOf(*this, hive);
  return store && store->KeyExists(key);
}

bool LinuxPlatform::RegCreateKey(Hive hive, const std::string& key, RegView) {
  auto store = StoreOf(*this, hive);
  return store && store->CreateKey(key);
}

std::optional<std::string> LinuxPlatform::RegReadString(Hive hive, const std::string& key, const std::string& value,
                                                        RegView) {
  auto store = StoreOf(*this, hive);
  return store ? store->ReadString(key, value) : std::nullopt;
}

bool LinuxPlatform::RegWriteString(Hive hive, const std::string& key, const std::string& value,
                                   const std::string& data, RegView) {
  auto store = StoreOf(*this, hive);
  return store && store->WriteString(key, value, data);
}

std::optional<std::vector<std::string>> LinuxPlatform::RegReadMultiString(Hive hive, const std::string& key,
                                                                          const std::string& value, RegView) {
  auto store = StoreOf(*this, hive);
  return store ? store->ReadMultiString(key, value) : std::nullopt;
}

bool LinuxPlatform::RegWriteMultiString(Hive hive, const std::string& key, const std::string& value,
                                        const std::vector<std::string>& data, RegView) {
  auto store = StoreOf(*this, hive);
  return store && store->WriteMultiString(key, value, data);
}

bool LinuxPlatform::RegDeleteValue(Hive hive, const std::string& key, const std::string& value, RegView) {
  auto store = StoreOf(*this, hive);
  return store && store->DeleteValue(key, value);
}

}  // namespace platform
