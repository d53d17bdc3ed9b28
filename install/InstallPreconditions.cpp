// BeginInstallTask and the checks before an install: the product not running, room on the
// disks, an install folder that can be made.
#include "config/Configure.h"
#include "core/SystemUtils.h"
#include "install/FlowReports.h"
#include "install/InstallFlow.h"
#include "install/InstallWindow.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "util/Strings.h"

namespace install {

namespace {
namespace vocab = telemetry::vocab;
// Windows keeps file renames deferred until the next restart in this multi-string value;
// isPendingRename searches it for the install folder.
constexpr const char* kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenamesValue = "PendingFileRenameOperations";
}  // namespace

// Runs on the UI thread. The product must not be running and the environment checks must pass
// before the running page is shown and a new install thread fills the slot. Either failure returns
// -1, and the failing check has already shown its message box, except for an empty or unreadable
// process list.
int InstallFlow::BeginInstallTask() {
  if (!AppIsRunning()) {
    reports::FlowError(vocab::flow::kProductRunning);
    LOG(INFO) << "app is running";
    return -1;
  }
  if (!prepareInstallEnvironment()) return -1;
  window_.ShowRunningPage();

  std::lock_guard<std::mutex> lock(threadMutex_);
  // The slot takes the new attempt; a finished earlier thread is joined, a running one is
  // left to end by itself (Try again is only offered once an attempt has ended).
  installThread_ = util::TimedThread([this] { InstallThreadFunc(); });
  return 0;
}

// Compares each executable name exactly with the configured Process_name. A match shows the
// app-exists box and returns false, so true means the product is not running. An unavailable or
// empty list also returns false, with no box.
bool InstallFlow::AppIsRunning() {
  auto processes = platform::Platform::Current().ProcessList();
  if (!processes || processes->empty()) return false;
  const std::string processName = configure_.Process_name;
  // The first entry is the system's own (the idle process of a Windows snapshot).
  for (size_t i = 1; i < processes->size(); ++i) {
    const platform::ProcessEntry& entry = (*processes)[i];
    if (entry.exeName != processName) continue;
    LOG(INFO) << entry.exeName << "," << processName << "ID:" << entry.pid;
    window_.ShowMessageBox(kBoxAppExist);
    return false;
  }
  return true;
}

bool InstallFlow::prepareInstallEnvironment() {
  // Space is checked only against a size the server supplied; an embedded or unloaded
  // configuration goes straight to the folder check.
  if (configure_.loadState == config::CConfigure::kLoaded && configure_.loadSource == config::CConfigure::kFromServer) {
    uint64_t freeBytes = 0;
    int r = EnoughFreeSpace(configure_.Filesize, &freeBytes);
    // -2 means only the install drive is short: the path is moved to another fixed drive and
    // checked once more. A -1 (temporary drive short) is not retried.
    if (r == -2) {
      moveInstallDrive();
      r = EnoughFreeSpace(configure_.Filesize, &freeBytes);
      if (r == -2) {
        reports::FlowError(vocab::flow::kNotEnoughDiskSpace);
        reports::Event(vocab::category::kOther, vocab::action::kNoEnoughSpace, "install_" + std::to_string(freeBytes));
      }
    }
    // Any result but 1, whether -1 or a second -2, shows the no-space box.
    if (r != 1) {
      window_.ShowMessageBox(kBoxNoEnoughSpace);
      return false;
    }
  }

  platform::Platform& os = platform::Platform::Current();
  const std::string folder = getInstallFolder();
  // The result of making the tree is not used; IsFolder alone decides whether the folder is there
  // now.
  os.CreateFolderTree(folder);
  if (!os.IsFolder(folder)) {
    reports::FlowError(vocab::flow::kInstallFolderMissing);
    window_.ShowMessageBox(kBoxPathError);
    return false;
  }
  reports::Pair(vocab::action::kDownloadEnvReady);
  if (isPendingRename(folder)) {
    reports::Event(vocab::category::kOther, vocab::action::kProcessNeedRestartSign, "");
    // The install keeps its folder; the alternative is only logged for whoever reads the log.
    LOG(INFO) << " Pending rename in the install folder, free alternative: " << firstFolderWithoutPendingRename(folder);
  }
  return true;
}

// Example: a 1 GB package needs more than 1 GB free on the temporary drive. With the install
// folder on that same drive, it needs more than 3 GB there; on another drive, more than 2 GB. A
// FreeSpace call that fails counts as enough room.
int InstallFlow::EnoughFreeSpace(int64_t size, uint64_t* freeBytes) {
  // A size of 0 asks for no room at all, and a negative size is treated as 0 below.
  if (size == 0) return 1;
  platform::Platform& os = platform::Platform::Current();
  const uint64_t needed = static_cast<uint64_t>(size < 0 ? 0 : size);

  const std::string tempDrive = os.DriveOf(os.TempFolder());
  uint64_t available = 0;
  // Equal counts as short: the available bytes must exceed the need.
  if (os.FreeSpace(os.TempFolder(), &available, nullptr) && available <= needed) {
    *freeBytes = available;
    LOG(INFO) << " PC space not enough1: " << available << "<=" << size;
    reports::FlowError(vocab::flow::kNotEnoughDiskSpace);
    reports::Event(vocab::category::kOther, vocab::action::kNoEnoughSpace, "download_" + std::to_string(available));
    return -1;
  }

  const std::string installFolder = getInstallFolder();
  const uint64_t factor = os.DriveOf(installFolder) == tempDrive ? 3 : 2;
  if (os.FreeSpace(installFolder, &available, nullptr) && available <= needed * factor) {
    *freeBytes = available;
    LOG(INFO) << " PC space not enough2: " << available << "<=" << needed * factor;
    return -2;
  }
  return 1;
}

// The first call fixes the folder for the run; later calls return the cached value even if the
// path field changes.
std::string InstallFlow::getInstallFolder() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!installFolder_) {
    std::string text = window_.InstallPathText();
    const std::string& product = labels_.softwareName;
    // Example: field "D:/Apps//" with product "Foo" becomes "D:/Apps/Foo", and "/" becomes "/Foo".
    // A field that already contains "Foo" anywhere is kept as typed.
    if (text.find(product) == std::string::npos) {
      while (text.size() > 1 && text.back() == '/') text.pop_back();
      text += (text == "/" ? "" : "/") + product;
    }
    installFolder_ = text;
  }
  return *installFolder_;
}

bool InstallFlow::isPendingRename(const std::string& folder) {
  auto renames = platform::Platform::Current().RegReadMultiString(platform::Hive::LocalMachine, kSessionManagerKey,
                                                                  kPendingRenamesValue);
  if (!renames) return false;
  // The trailing slash limits matches to paths inside the folder, so "C:/Foo" does not match a
  // rename under "C:/Foo 1".
  const std::string needle = folder + "/";
  for (const std::string& entry : *renames)
    if (entry.find(needle) != std::string::npos) return true;
  return false;
}

std::string InstallFlow::firstFolderWithoutPendingRename(const std::string& folder) {
  std::string candidate = folder;
  // Tries the folder itself, then "folder 1" and so on up to "folder 999"; that last name is
  // returned without being checked.
  for (int n = 1; isPendingRename(candidate) && n < 1000; ++n) candidate = folder + " " + std::to_string(n);
  return candidate;
}

void InstallFlow::moveInstallDrive() {
  std::string text = window_.InstallPathText();
  // MoveToBestFixedDrive rewrites the text in place, and the result is written back to the
  // window's field.
  core::MoveToBestFixedDrive(text);
  window_.SetInstallPathText(text);
}

}  // namespace install
