// Names and places of the downloaded files, the leftovers of earlier attempts, and the
// request counter.
#include <fstream>

#include "config/Configure.h"
#include "core/LaunchRules.h"
#include "core/SystemUtils.h"
#include "install/InstallFlow.h"
#include "install/PackageTransfer.h"
#include "install/SafeNames.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "util/Strings.h"

namespace install {

namespace {

// Names made from a folder or package name add at most this much: mkdtemp's ".XXXXXX", and
// the extension with the task-info file's ".xml.part".
constexpr size_t kFolderSuffixBytes = 7;
constexpr size_t kPackageSuffixBytes = 4 + 9;

void DeleteIfPresent(const std::string& path) {
  platform::Platform& os = platform::Platform::Current();
  if (os.FileExists(path)) os.DeleteFile(path);
}

// The installer downloads while running with raised rights, often into the shared temporary
// folder: its folder there must be private, so nobody can plant links among its files or swap
// the package between the signature check and the run. When the folder of the expected name
// is not ours to use (another user made it, it is a link, the parent is read-only), a fresh
// private folder takes its place. Empty when neither can be had.
std::string UsablePrivateFolder(const std::string& wanted, const std::string& baseName) {
  platform::Platform& os = platform::Platform::Current();
  if (os.EnsurePrivateFolder(wanted)) return wanted;
  LOG(INFO) << " The download folder " << wanted << " is not private to this user; not used";
  const std::string fresh = os.CreateFreshPrivateFolder(baseName.empty() ? "brindle" : baseName);
  if (fresh.empty()) {
    LOG(INFO) << " No private download folder can be made in " << os.TempFolder();
  } else {
    LOG(INFO) << " Downloading into " << fresh << " instead";
  }
  return fresh;
}

}  // namespace

std::string InstallFlow::getFolderBaseName() const {
  const std::string base = core::DownloadBaseName(labels_.extraDownloadUrl);
  return SafeFileNamePart(base.empty() ? labels_.softwareName : base, kMaxFileNameBytes - kFolderSuffixBytes);
}

std::string InstallFlow::getPackageFileName(bool versionForm) const {
  const std::string url = util::UrlPathPart(labels_.extraDownloadUrl);
  const size_t slash = url.rfind('/');
  std::string stem = slash == std::string::npos ? url : url.substr(slash + 1);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos) stem.resize(dot);
  stem += "_";
  stem += versionForm ? configure_.Software_version : options_.runStamp;
  // Room is left for the longest name made from it: the extension and the task-info file's
  // ".xml.part".
  return SafeFileNamePart(stem, kMaxFileNameBytes - kPackageSuffixBytes) + (core::IsExeName(url) ? ".exe" : ".apk");
}

std::string InstallFlow::getLogFilePath() const {
  std::string name = getPackageFileName(false);
  name.replace(name.size() - 4, 4, ".log");
  return downloadFolder_ + "/" + name;
}

bool InstallFlow::prepareTempDownloadFolder(std::string* path) {
  const std::string temp = platform::Platform::Current().TempFolder();
  if (temp.empty()) return false;
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    folder = tempDownloadFolder_;
  }
  // A fresh folder chosen earlier keeps the partial download for Try again.
  if (folder.empty() || !platform::Platform::Current().EnsurePrivateFolder(folder))
    folder = UsablePrivateFolder(temp + "/" + getFolderBaseName(), getFolderBaseName());
  if (folder.empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  tempDownloadFolder_ = folder;
  *path = folder;
  return true;
}

int InstallFlow::prepareDownloadFolder(std::string* path, std::string* productName) {
  platform::Platform& os = platform::Platform::Current();
  if (core::IsExeName(labels_.extraDownloadUrl)) {
    prepareTempDownloadFolder(path);
  } else {
    *path = UsablePrivateFolder(os.DesktopFolder() + "/" + getFolderBaseName(), getFolderBaseName());
  }
  *productName = labels_.softwareName;
  return 1;
}

PackageFiles InstallFlow::getPackageFiles() {
  PackageFiles files;
  const std::string name = getPackageFileName(true);
  if (core::IsExeName(configure_.Extra_download_url)) {
    std::string folder;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      folder = tempDownloadFolder_;
    }
    if (folder.empty()) folder = platform::Platform::Current().TempFolder() + "/" + getFolderBaseName();
    files.package = folder + "/" + name;
  } else {
    files.package = downloadFolder_ + "/" + name;
  }
  files.taskInfo = files.package + ".xml";
  files.md5Side = files.package + ".db";
  return files;
}

void InstallFlow::checkStaleFiles() {
  const PackageFiles files = getPackageFiles();
  std::ifstream side(files.md5Side, std::ios::binary);
  if (!side) return;
  std::string line;
  std::getline(side, line);
  side.close();
  if (line.size() > 260) line.resize(260);
  if (!line.empty() && line.back() == '\r') line.pop_back();

  std::string version, digest;
  const size_t cut = line.find("###");
  if (cut != std::string::npos) {
    version = line.substr(0, cut);
    digest = line.substr(cut + 3);
  }
  bool keep = false;
  // The side file holds the version with its control characters escaped.
  if (version == util::EscapeControlCharacters(configure_.Software_version)) {
    digest = util::ToLowerAscii(digest);
    keep = !digest.empty() &&
           (util::EqualsIgnoreCaseAscii(digest, configure_.Md5) || util::EqualsIgnoreCaseAscii(digest, configure_.Md5_extra));
    // The side file only says what the package was when it was checked. A package changed
    // since (cut short, rewritten) must not be taken for the complete one.
    if (keep && transfer_.fileMd5(files.package) != digest) {
      LOG(INFO) << " The kept package no longer matches its recorded digest; downloading again";
      keep = false;
    }
  }
  if (!keep) {
    DeleteIfPresent(files.package);
    DeleteIfPresent(files.taskInfo);
  }
  DeleteIfPresent(files.md5Side);
}

void InstallFlow::clearAppData() {
  std::string folder;
  prepareTempDownloadFolder(&folder);
  const std::string package = folder + "/" + getPackageFileName(true);
  DeleteIfPresent(package);
  DeleteIfPresent(package + ".xml");
}

namespace {
std::string RequestCounterKey(const std::string& softwareName) {
  return std::string(InstallFlow::kUninstallKey) + SafeKeyPart(softwareName);
}
}  // namespace

bool InstallFlow::readRequestCounter(std::string* text) {
  auto value = platform::Platform::Current().RegReadString(
      platform::Hive::LocalMachine, RequestCounterKey(configure_.Software_name), kRequestCounterValue);
  if (!value) return false;
  *text = *value;
  return true;
}

bool InstallFlow::writeRequestCounter(const std::string& text) {
  platform::Platform& os = platform::Platform::Current();
  const std::string key = RequestCounterKey(configure_.Software_name);
  os.RegCreateKey(platform::Hive::LocalMachine, key);
  return os.RegWriteString(platform::Hive::LocalMachine, key, kRequestCounterValue, text);
}

bool InstallFlow::incrementRequestCounter() {
  std::string text;
  const int64_t n = readRequestCounter(&text) ? util::ParseLeadingInt(text) : 0;
  return writeRequestCounter(std::to_string(n < 1 ? 1 : n + 1));
}

bool InstallFlow::isForbidCDN() {
  std::string text;
  return readRequestCounter(&text) && util::ParseLeadingInt(text) > 3;
}

}  // namespace install
