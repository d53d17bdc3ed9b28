// The Linux implementation of Platform. One instance per process.
#pragma once

#include "platform/Platform.h"

namespace platform {

MessageBoxHook CurrentMessageBoxHook();

// Overrides every Platform call for Linux. Instance() hands out a heap object that is never
// deleted, so it stays usable while other statics are torn down at exit. The private constructor
// makes Instance() the only way to get one.
class LinuxPlatform : public Platform {
 public:
  static LinuxPlatform& Instance();

  int64_t OwnPid() override;
  std::string OwnExecutablePath() override;
  std::string ExecutableFolder() override;
  // Returns the variable named by env::kSettingsFile, else "qz_downloader.cfg" in
  // ExecutableFolder(). ExecutableFolder() is itself env::kExeDir, else the parent of
  // OwnExecutablePath(), so overriding the executable folder also moves the settings file.
  std::string SettingsFilePath() override;
  std::optional<std::vector<ProcessEntry>> ProcessList() override;
  bool TerminateProcess(int64_t pid) override;
  std::unique_ptr<Process> Spawn(const SpawnRequest& request, int* error) override;

  // Forwards to linuxos::OpenNamedMutex in RuntimeFolder(). It yields nullptr when that folder is
  // empty or its lock files cannot be opened. initialOwner takes effect only when this call
  // created the name.
  std::unique_ptr<NamedMutex> CreateNamedMutex(const std::string& name, bool initialOwner,
                                               bool* alreadyExisted) override;
  // Passes no alreadyExisted pointer, so callers cannot learn whether the name was new. A new
  // event that is not signalled is taken once at creation with Wait(0).
  std::unique_ptr<NamedEvent> CreateNamedEvent(const std::string& name, bool initiallySignalled) override;

  bool RegKeyExists(Hive hive, const std::string& key, RegView view) override;
  bool RegCreateKey(Hive hive, const std::string& key, RegView view) override;
  std::optional<std::string> RegReadString(Hive hive, const std::string& key, const std::string& value,
                                           RegView view) override;
  bool RegWriteString(Hive hive, const std::string& key, const std::string& value, const std::string& data,
                      RegView view) override;
  std::optional<std::vector<std::string>> RegReadMultiString(Hive hive, const std::string& key,
                                                             const std::string& value, RegView view) override;
  bool RegWriteMultiString(Hive hive, const std::string& key, const std::string& value,
                           const std::vector<std::string>& data, RegView view) override;
  bool RegDeleteValue(Hive hive, const std::string& key, const std::string& value, RegView view) override;

  std::string TempFolder() override;
  std::string DesktopFolder() override;
  std::string ProgramFilesFolder() override;
  std::string HomeFolder() override;
  CreateFolderResult CreateFolderTree(const std::string& path) override;
  bool EnsurePrivateFolder(const std::string& path) override;
  std::string CreateFreshPrivateFolder(const std::string& prefix) override;
  bool FileExists(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  std::vector<std::string> ListFolder(const std::string& path) override;
  bool SetExecutable(const std::string& path) override;
  std::unique_ptr<PositionalFile> OpenPositionalFile(const std::string& path, int* error) override;
  std::string RuntimeFolder() override;

  bool FreeSpace(const std::string& path, uint64_t* availableToCaller, uint64_t* totalFree) override;
  std::string DriveOf(const std::string& path) override;
  std::vector<DriveInfo> FixedDrives() override;
  uint32_t DriveBusType(const std::string& root) override;

  bool IsNetworkAlive(const std::string& urlOrHost) override;

  OsFacts GetOsFacts() override;
  uint16_t UserUiLanguage() override;
  bool ScreenSize(int* width, int* height) override;
  uint32_t LogicalProcessorCount() override;
  std::string RootVolumeIdentity() override;
  std::optional<uint32_t> VolumeSerial() override;
  std::optional<std::array<uint8_t, 6>> BestRouteAdapterAddress() override;
  std::array<uint8_t, 16> NewGuid() override;
  // Returns "" both for an unset variable and for one set to the empty string. Redirected,
  // ExecutableFolder and SettingsFilePath treat both alike and fall through to their defaults.
  std::string EnvironmentVariable(const std::string& name) override;

  // Milliseconds on the steady clock since its own epoch. It never jumps with wall-clock changes,
  // and only differences between two readings mean anything.
  int64_t TickCountMs() override;
  LocalTime LocalNow() override;

  bool OpenWithDefaultApp(const std::string& urlOrPath) override;
  bool ShowInFileManager(const std::string& path) override;
  void ShowSystemMessage(const std::string& title, const std::string& text) override;

 // The folder of a hive's store.
  std::string RegistryFolder(Hive hive);

 private:
  // For Redirected, a variable absent from env::kRedirections never consults the file. A listed
  // one yields empty when the settings file does not read back as FileTrust::Trusted.
  LinuxPlatform() = default;
  // A location: the environment variable, else the [Platform] key of the settings file,
  // else empty.
  std::string Redirected(const char* variable);
};

}  // namespace platform
