// Names and places of the downloaded files, the leftovers of earlier attempts, and the
// request counter.
#include <fstream>

#include "config/Configure.h"
#include "core/Log.h"
#include "core/SystemUtils.h"
#include "install/InstallFlow.h"
#include "install/PackageTransfer.h"
#include "install/SafeNames.h"
#include "platform/Platform.h"
#include "util/Strings.h"

namespace install {

namespace {

// The installer downloads into the shared temporary folder while running with raised
// rights: its own folder there must be private, so nobody can swap the package between
// the signature check and the run.
bool MakeTempDownloadFolder(const std::string& path) {
  return platform::Platform::Current().EnsurePrivateFolder(path);
}

void DeleteIfPresent(const std::string& path) {
  platform::Platform& os = platform::Platform::Current();
  if (os.FileExists(path)) os.DeleteFile(path);
}

}  // namespace

std::string InstallFlow::getFolderBaseName() const {
  const std::string& url = labels_.extraDownloadUrl;
  const size_t slash = url.rfind('/');
  const size_t dot = slash == std::string::npos ? std::string::npos : url.find('.', slash);
  if (dot == std::string::npos) return SafeFileNamePart(labels_.softwareName);
  return SafeFileNamePart(url.substr(slash + 1, dot - slash - 1));
}

std::string InstallFlow::getPackageFileName(bool versionForm) const {
  const std::string& url = labels_.extraDownloadUrl;
  const size_t slash = url.rfind('/');
  std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  name += "_";
  name += versionForm ? configure_.Software_version : options_.runStamp;
  name += core::IsExeName(url) ? ".exe" : ".apk";
  return SafeFileNamePart(name);
}

bool InstallFlow::prepareTempDownloadFolder(std::string* path) {
  const std::string temp = platform::Platform::Current().TempFolder();
  if (temp.empty()) return false;
  *path = temp + "/" + getFolderBaseName();
  if (!MakeTempDownloadFolder(*path)) {
    LOG(INFO) << " The download folder " << *path << " is not private to this user; not used";
    return false;
  }
  return true;
}

int InstallFlow::prepareDownloadFolder(std::string* path, std::string* productName) {
  platform::Platform& os = platform::Platform::Current();
  const bool executable = core::IsExeName(labels_.extraDownloadUrl);
  *path = (executable ? os.TempFolder() : os.DesktopFolder()) + "/" + getFolderBaseName();
  if (executable)
    MakeTempDownloadFolder(*path);
  else
    os.CreateFolderTree(*path);
  *productName = labels_.softwareName;
  return 1;
}

PackageFiles InstallFlow::getPackageFiles() {
  PackageFiles files;
  const std::string name = getPackageFileName(true);
  if (core::IsExeName(configure_.Extra_download_url)) {
    files.package = platform::Platform::Current().TempFolder() + "/" + getFolderBaseName() + "/" + name;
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
  if (version == configure_.Software_version) {
    digest = util::ToLowerAscii(digest);
    keep = !digest.empty() && (digest == configure_.Md5 || digest == configure_.Md5_extra);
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
