#include "core/LaunchRules.h"

#include <filesystem>

#include "log/Log.h"
#include "platform/Platform.h"
#include "util/Strings.h"

namespace core {

std::string DownloadBaseName(const std::string& fullUrl) {
  const std::string url = util::UrlPathPart(fullUrl);
  size_t slash = url.rfind('/');
  if (slash == std::string::npos) return "";
  size_t dot = url.find('.', slash + 1);
  if (dot == std::string::npos) return "";
  return url.substr(slash + 1, dot - slash - 1);
}

std::string PrepareWorkFolder(const std::string& url, const std::string& tempFolder) {
  const std::string base = DownloadBaseName(url);
  if (base.empty()) return tempFolder;
  const std::string folder = tempFolder + (tempFolder.empty() || tempFolder.back() != '/' ? "/" : "") + base;
  // The temporary folder is shared with every user: a folder planted there under our name
  // (another owner, a link elsewhere) must not receive our files.
  if (!platform::Platform::Current().EnsurePrivateFolder(folder)) {
    LOG(INFO) << " Work folder not usable: " << folder;
    return tempFolder;
  }
  return folder;
}

std::string CrossIdOf(const std::string& executablePath) {
  const std::string name = std::filesystem::path(executablePath).filename().string();
  size_t underscore = name.rfind('_');
  size_t dot = name.rfind('.');
  if (underscore == std::string::npos || dot == std::string::npos || dot < underscore) return "";
  return name.substr(underscore + 1, dot - underscore - 1);
}

}  // namespace core
