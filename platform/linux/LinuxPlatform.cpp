// The platform's own locations and the named objects; the other facilities live in one
// file each beside this one.
#include "platform/linux/LinuxPlatform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "platform/Environment.h"
#include "platform/linux/NamedObjects.h"
#include "util/IniFile.h"

namespace fs = std::filesystem;

namespace platform {

LinuxPlatform& LinuxPlatform::Instance() {
  static LinuxPlatform* instance = new LinuxPlatform();  // never destroyed: used until exit
  return *instance;
}

std::string LinuxPlatform::EnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string LinuxPlatform::Redirected(const char* variable) {
  std::string value = EnvironmentVariable(variable);
  if (!value.empty()) return value;
  std::string key = variable;
  if (key.rfind("BRINDLE_", 0) != 0) return "";
  // BRINDLE_REGISTRY_DIR -> RegistryDir
  std::string camel;
  bool upper = true;
  for (char c : key.substr(8)) {
    if (c == '_') { upper = true; continue; }
    camel += upper ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    upper = false;
  }
  return util::IniFile::Load(SettingsFilePath()).Get("Platform", camel).value_or("");
}

std::string LinuxPlatform::ExecutableFolder() {
  std::string dir = EnvironmentVariable(env::kExeDir);
  if (!dir.empty()) return dir;
  return fs::path(OwnExecutablePath()).parent_path().string();
}

std::string LinuxPlatform::SettingsFilePath() {
  std::string file = EnvironmentVariable(env::kSettingsFile);
  if (!file.empty()) return file;
  return ExecutableFolder() + "/qz_downloader.cfg";
}

std::unique_ptr<NamedMutex> LinuxPlatform::CreateNamedMutex(const std::string& name, bool initialOwner,
                                                           bool* alreadyExisted) {
  return linuxos::OpenNamedMutex(RuntimeFolder(), name, initialOwner, alreadyExisted);
}

std::unique_ptr<NamedEvent> LinuxPlatform::CreateNamedEvent(const std::string& name, bool initiallySignalled) {
  return linuxos::OpenNamedEvent(RuntimeFolder(), name, initiallySignalled, nullptr);
}

bool LinuxPlatform::IsNetworkAlive(const std::string&) { return true; }

OsFacts LinuxPlatform::GetOsFacts() { return OsFacts(); }
uint16_t LinuxPlatform::UserUiLanguage() { return 1033; }
bool LinuxPlatform::ScreenSize(int*, int*) { return false; }
uint32_t LinuxPlatform::LogicalProcessorCount() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<uint32_t>(count) : 1;
}
std::string LinuxPlatform::RootVolumeIdentity() { return ""; }
std::optional<uint32_t> LinuxPlatform::VolumeSerial() { return std::nullopt; }
std::optional<std::array<uint8_t, 6>> LinuxPlatform::BestRouteAdapterAddress() { return std::nullopt; }

std::array<uint8_t, 16> LinuxPlatform::NewGuid() {
  std::random_device device;
  std::array<uint8_t, 16> bytes{};
  for (auto& b : bytes) b = static_cast<uint8_t>(device());
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  return bytes;
}

int64_t LinuxPlatform::TickCountMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool LinuxPlatform::OpenWithDefaultApp(const std::string&) { return false; }
bool LinuxPlatform::ShowInFileManager(const std::string&) { return false; }

void LinuxPlatform::ShowSystemMessage(const std::string& title, const std::string& text) {
  if (MessageBoxHook hook = CurrentMessageBoxHook()) {
    hook(title, text);
    return;
  }
  std::cerr << title << ": " << text << std::endl;
}

}  // namespace platform
