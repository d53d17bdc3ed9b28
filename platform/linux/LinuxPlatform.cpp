// The platform's own places (executable, settings file, redirections), the named objects
// and the clock; every other facility lives in a file of its own beside this one.
#include "platform/linux/LinuxPlatform.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Environment.h"
#include "platform/PrivateFiles.h"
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
  for (const env::Redirection& location : env::kRedirections) {
    if (std::strcmp(location.variable, variable) != 0) continue;
    // Only a settings file nobody else could have written redirects anything (core/Settings.h
    // logs the refusal).
    std::string text;
    if (ReadTrustedFile(SettingsFilePath(), &text) != FileTrust::Trusted) return "";
    return util::IniFile::Parse(text).Get(env::kSettingsSection, location.settingKey).value_or("");
  }
  return "";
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

int64_t LinuxPlatform::TickCountMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
