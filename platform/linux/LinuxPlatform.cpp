// First cut: locations, files and simple facts are real; the rest answers "failed" until
// it is written (processes, named objects, registry store, disks, network, machine facts).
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

int64_t LinuxPlatform::OwnPid() { return getpid(); }

std::string LinuxPlatform::OwnExecutablePath() {
  std::error_code ec;
  auto path = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "" : path.string();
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

std::optional<std::vector<ProcessEntry>> LinuxPlatform::ProcessList() { return std::nullopt; }
bool LinuxPlatform::TerminateProcess(int64_t) { return false; }
std::unique_ptr<Process> LinuxPlatform::Spawn(const SpawnRequest&, int* error) {
  if (error) *error = ENOSYS;
  return nullptr;
}

std::unique_ptr<NamedMutex> LinuxPlatform::CreateNamedMutex(const std::string&, bool, bool* alreadyExisted) {
  if (alreadyExisted) *alreadyExisted = false;
  return nullptr;
}
std::unique_ptr<NamedEvent> LinuxPlatform::CreateNamedEvent(const std::string&, bool) { return nullptr; }

bool LinuxPlatform::RegKeyExists(Hive, const std::string&, RegView) { return false; }
bool LinuxPlatform::RegCreateKey(Hive, const std::string&, RegView) { return false; }
std::optional<std::string> LinuxPlatform::RegReadString(Hive, const std::string&, const std::string&, RegView) {
  return std::nullopt;
}
bool LinuxPlatform::RegWriteString(Hive, const std::string&, const std::string&, const std::string&, RegView) {
  return false;
}
std::optional<std::vector<std::string>> LinuxPlatform::RegReadMultiString(Hive, const std::string&,
                                                                          const std::string&, RegView) {
  return std::nullopt;
}
bool LinuxPlatform::RegWriteMultiString(Hive, const std::string&, const std::string&,
                                        const std::vector<std::string>&, RegView) {
  return false;
}
bool LinuxPlatform::RegDeleteValue(Hive, const std::string&, const std::string&, RegView) { return false; }

std::string LinuxPlatform::TempFolder() {
  std::string dir = EnvironmentVariable(env::kTempDir);
  if (dir.empty()) dir = "/tmp";
  std::error_code ec;
  auto real = fs::canonical(dir, ec);
  return ec ? dir : real.string();
}

std::string LinuxPlatform::HomeFolder() {
  std::string home = EnvironmentVariable("HOME");
  return home.empty() ? "/" : home;
}

std::string LinuxPlatform::DesktopFolder() {
  std::string dir = Redirected(env::kDesktopDir);
  return dir.empty() ? HomeFolder() + "/Desktop" : dir;
}

std::string LinuxPlatform::ProgramFilesFolder() {
  std::string dir = Redirected(env::kProgramFilesDir);
  if (!dir.empty()) return dir;
  return geteuid() == 0 ? "/opt" : HomeFolder() + "/.local/opt";
}

CreateFolderResult LinuxPlatform::CreateFolderTree(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return CreateFolderResult::AlreadyExists;
  if (fs::create_directories(path, ec) && !ec) return CreateFolderResult::Created;
  return fs::is_directory(path, ec) ? CreateFolderResult::AlreadyExists : CreateFolderResult::Failed;
}

bool LinuxPlatform::EnsurePrivateFolder(const std::string&) { return false; }

bool LinuxPlatform::FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool LinuxPlatform::IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool LinuxPlatform::DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::vector<std::string> LinuxPlatform::ListFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

bool LinuxPlatform::SetExecutable(const std::string& path) { return ::chmod(path.c_str(), 0755) == 0; }

bool LinuxPlatform::FreeSpace(const std::string&, uint64_t*, uint64_t*) { return false; }
std::string LinuxPlatform::DriveOf(const std::string&) { return ""; }
std::vector<DriveInfo> LinuxPlatform::FixedDrives() { return {}; }
uint32_t LinuxPlatform::DriveBusType(const std::string&) { return 0; }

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
