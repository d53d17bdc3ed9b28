// Forwards every call to a target platform. A test derives from it and overrides the one
// fact it fakes, keeping every other call real (leveldb's EnvWrapper does the same).
#pragma once

#include "platform/Platform.h"

namespace platform {

// Overrides every Platform method to make the same call on target_ with the same arguments and
// return its result, adding no checks. A subclass overrides only what it fakes, and every call it
// leaves alone reaches the target. Because the target may itself be a wrapper, fakes can be
// stacked, each changing one fact.
class PlatformWrapper : public Platform {
 public:
  // The wrapper does not own the target. The target must outlive the wrapper and must not be null,
  // because every method dereferences target_ without checking it.
  explicit PlatformWrapper(Platform* target) : target_(target) {}
  // Lets an override fall back to the real answer for the cases it does not fake, by calling the
  // same method through target().
  Platform* target() const { return target_; }

  int64_t OwnPid() override { return target_->OwnPid(); }
  std::string OwnExecutablePath() override { return target_->OwnExecutablePath(); }
  std::string ExecutableFolder() override { return target_->ExecutableFolder(); }
  std::string SettingsFilePath() override { return target_->SettingsFilePath(); }
  std::optional<std::vector<ProcessEntry>> ProcessList() override { return target_->ProcessList(); }
  bool TerminateProcess(int64_t pid) override { return target_->TerminateProcess(pid); }
  // Both the null result and the value the target writes through error reach the caller unchanged.
  std::unique_ptr<Process> Spawn(const SpawnRequest& request, int* error) override { return target_->Spawn(request, error); }
  // The target alone writes alreadyExisted. A fake that overrides this method must set it itself,
  // because callers read it to decide whether initial ownership applied.
  std::unique_ptr<NamedMutex> CreateNamedMutex(const std::string& name, bool initialOwner, bool* alreadyExisted) override { return target_->CreateNamedMutex(name, initialOwner, alreadyExisted); }
  std::unique_ptr<NamedEvent> CreateNamedEvent(const std::string& name, bool initiallySignalled) override { return target_->CreateNamedEvent(name, initiallySignalled); }
  // The registry overrides give view no default argument. Default arguments come from the static
  // type, so a call made through a PlatformWrapper or a subclass must pass the view. A call made
  // through Platform& gets RegView::Default.
  bool RegKeyExists(Hive hive, const std::string& key, RegView view) override { return target_->RegKeyExists(hive, key, view); }
  bool RegCreateKey(Hive hive, const std::string& key, RegView view) override { return target_->RegCreateKey(hive, key, view); }
  std::optional<std::string> RegReadString(Hive hive, const std::string& key, const std::string& value, RegView view) override { return target_->RegReadString(hive, key, value, view); }
  bool RegWriteString(Hive hive, const std::string& key, const std::string& value, const std::string& data, RegView view) override { return target_->RegWriteString(hive, key, value, data, view); }
  std::optional<std::vector<std::string>> RegReadMultiString(Hive hive, const std::string& key, const std::string& value, RegView view) override { return target_->RegReadMultiString(hive, key, value, view); }
  bool RegWriteMultiString(Hive hive, const std::string& key, const std::string& value, const std::vector<std::string>& data, RegView view) override { return target_->RegWriteMultiString(hive, key, value, data, view); }
  bool RegDeleteValue(Hive hive, const std::string& key, const std::string& value, RegView view) override { return target_->RegDeleteValue(hive, key, value, view); }
  std::string TempFolder() override { return target_->TempFolder(); }
  std::string DesktopFolder() override { return target_->DesktopFolder(); }
  std::string ProgramFilesFolder() override { return target_->ProgramFilesFolder(); }
  std::string HomeFolder() override { return target_->HomeFolder(); }
  CreateFolderResult CreateFolderTree(const std::string& path) override { return target_->CreateFolderTree(path); }
  bool EnsurePrivateFolder(const std::string& path) override { return target_->EnsurePrivateFolder(path); }
  std::string CreateFreshPrivateFolder(const std::string& prefix) override { return target_->CreateFreshPrivateFolder(prefix); }
  bool FileExists(const std::string& path) override { return target_->FileExists(path); }
  bool IsFolder(const std::string& path) override { return target_->IsFolder(path); }
  bool DeleteFile(const std::string& path) override { return target_->DeleteFile(path); }
  std::vector<std::string> ListFolder(const std::string& path) override { return target_->ListFolder(path); }
  bool SetExecutable(const std::string& path) override { return target_->SetExecutable(path); }
  // The target applies the exclusive-open rule, so a fake that overrides this method takes on the
  // duty of returning EWOULDBLOCK for a file that is already open.
  std::unique_ptr<PositionalFile> OpenPositionalFile(const std::string& path, int* error) override { return target_->OpenPositionalFile(path, error); }
  std::string RuntimeFolder() override { return target_->RuntimeFolder(); }
  bool FreeSpace(const std::string& path, uint64_t* availableToCaller, uint64_t* totalFree) override { return target_->FreeSpace(path, availableToCaller, totalFree); }
  std::string DriveOf(const std::string& path) override { return target_->DriveOf(path); }
  std::vector<DriveInfo> FixedDrives() override { return target_->FixedDrives(); }
  uint32_t DriveBusType(const std::string& root) override { return target_->DriveBusType(root); }
  bool IsNetworkAlive(const std::string& urlOrHost) override { return target_->IsNetworkAlive(urlOrHost); }
  // OsFacts is returned by value, so an override can take the target's facts and change only a few
  // fields, such as major and minor, to reach older-Windows branches.
  OsFacts GetOsFacts() override { return target_->GetOsFacts(); }
  uint16_t UserUiLanguage() override { return target_->UserUiLanguage(); }
  bool ScreenSize(int* width, int* height) override { return target_->ScreenSize(width, height); }
  uint32_t LogicalProcessorCount() override { return target_->LogicalProcessorCount(); }
  std::string RootVolumeIdentity() override { return target_->RootVolumeIdentity(); }
  std::optional<uint32_t> VolumeSerial() override { return target_->VolumeSerial(); }
  std::optional<std::array<uint8_t, 6>> BestRouteAdapterAddress() override { return target_->BestRouteAdapterAddress(); }
  std::array<uint8_t, 16> NewGuid() override { return target_->NewGuid(); }
  std::string EnvironmentVariable(const std::string& name) override { return target_->EnvironmentVariable(name); }
  // The two clocks are separate. Overriding TickCountMs fakes elapsed time but leaves the dates
  // from LocalNow real.
  int64_t TickCountMs() override { return target_->TickCountMs(); }
  LocalTime LocalNow() override { return target_->LocalNow(); }
  bool OpenWithDefaultApp(const std::string& urlOrPath) override { return target_->OpenWithDefaultApp(urlOrPath); }
  bool ShowInFileManager(const std::string& path) override { return target_->ShowInFileManager(path); }
  // Returning a void call expression is valid C++ and just forwards the call.
  void ShowSystemMessage(const std::string& title, const std::string& text) override { return target_->ShowSystemMessage(title, text); }

 private:
  // Set once in the constructor and never reassigned, so each wrapper forwards to one target for
  // its whole life.
  Platform* target_;
};

}  // namespace platform
