// Folders and files: the special folders of this platform, folder creation with the
// "created / already there" results of SHCreateDirectoryExW, and private folders.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Environment.h"
#include "platform/linux/LinuxPlatform.h"
#include "util/Strings.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs; empty when not set there.
std::string DesktopFromUserDirs(const std::string& configHome, const std::string& home) {
  std::ifstream in(configHome + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    line = util::Trim(line);
    const std::string key = "XDG_DESKTOP_DIR=";
    if (!util::StartsWith(line, key)) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (util::StartsWith(value, "$HOME")) value = home + value.substr(5);
    // The file may only name absolute paths or paths relative to $HOME.
    return !value.empty() && value[0] == '/' ? value : "";
  }
  return "";
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string LinuxPlatform::TempFolder() {
  std::string dir = EnvironmentVariable(env::kTempDir);
  if (dir.empty() || dir[0] != '/') dir = "/tmp";
  std::error_code ec;
  auto real = fs::canonical(dir, ec);
  return StripTrailingSlashes(ec ? dir : real.string());
}

std::string LinuxPlatform::HomeFolder() {
  std::string home = EnvironmentVariable("HOME");
  if (!home.empty()) return StripTrailingSlashes(home);
  if (passwd* entry = ::getpwuid(::geteuid())) {
    if (entry->pw_dir && entry->pw_dir[0]) return entry->pw_dir;
  }
  return "/";
}

std::string LinuxPlatform::DesktopFolder() {
  std::string dir = Redirected(env::kDesktopDir);
  if (!dir.empty()) return StripTrailingSlashes(dir);
  std::string home = HomeFolder();
  std::string config = EnvironmentVariable("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home + "/.config";
  dir = DesktopFromUserDirs(config, home);
  return StripTrailingSlashes(dir.empty() ? home + "/Desktop" : dir);
}

std::string LinuxPlatform::ProgramFilesFolder() {
  std::string dir = Redirected(env::kProgramFilesDir);
  if (!dir.empty()) return StripTrailingSlashes(dir);
  return ::geteuid() == 0 ? "/opt" : HomeFolder() + "/.local/opt";
}

std::string LinuxPlatform::RuntimeFolder() {
  std::string dir = Redirected(env::kRuntimeDir);
  if (!dir.empty()) return EnsurePrivateFolder(dir) ? StripTrailingSlashes(dir) : "";
  std::string xdg = EnvironmentVariable("XDG_RUNTIME_DIR");
  if (!xdg.empty() && xdg[0] == '/' && EnsurePrivateFolder(xdg + "/brindle")) return StripTrailingSlashes(xdg) + "/brindle";
  dir = TempFolder() + "/brindle-" + std::to_string(::geteuid());
  return EnsurePrivateFolder(dir) ? dir : "";
}

CreateFolderResult LinuxPlatform::CreateFolderTree(const std::string& path) {
  if (path.empty()) return CreateFolderResult::Failed;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return CreateFolderResult::AlreadyExists;
  if (fs::create_directories(path, ec) && !ec) return CreateFolderResult::Created;
  // Another process may have made it between the two calls.
  return fs::is_directory(path, ec) ? CreateFolderResult::AlreadyExists : CreateFolderResult::Failed;
}

bool LinuxPlatform::EnsurePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::path folder(path);
  if (folder.has_parent_path() && !fs::exists(folder.parent_path(), ec)) fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Checked through a descriptor opened without following links, so the folder judged is the
  // folder used: no symlink, owned by us, nobody else may enter.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ok;
}

std::string LinuxPlatform::CreateFreshPrivateFolder(const std::string& prefix) {
  std::string name = prefix;
  for (char& c : name)
    if (c == '/') c = '_';
  std::string path = TempFolder() + "/" + (name.empty() ? "brindle" : name) + ".XXXXXX";
  // mkdtemp makes the folder 0700 under a name nobody held; no check of an existing one needed.
  if (!::mkdtemp(path.data())) return "";
  return path;
}

bool LinuxPlatform::FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool LinuxPlatform::IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LinuxPlatform::DeleteFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

std::vector<std::string> LinuxPlatform::ListFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

bool LinuxPlatform::SetExecutable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // Execute wherever read is allowed, as chmod +x does with the usual umask.
  mode_t mode = st.st_mode & 07777;
  mode |= (mode & 0444) >> 2;
  return ::chmod(path.c_str(), mode | S_IXUSR) == 0;
}

}  // namespace platform
