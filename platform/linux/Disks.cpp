// Disks. The "drive" of a path is the file system that holds it, named by its mount point;
// fixed drives are writable mounts of block devices that are not removable; the bus type
// comes from the device's place in sysfs (Windows' STORAGE_BUS_TYPE numbers).
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/linux/LinuxPlatform.h"
#include "util/Strings.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

struct Mount {
  std::string device;      // "8:1"
  std::string mountPoint;  // unescaped
  std::string source;      // "/dev/sda1"
  bool readOnly = false;
};

// mountinfo escapes blanks and backslashes as \ooo.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string octal = text.substr(i + 1, 3);
      if (octal.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::strtol(octal.c_str(), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::vector<Mount> ReadMounts() {
  std::vector<Mount> mounts;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mount-point options [optional...] - fstype source super-options
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, options, field;
    if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) continue;
    while (fields >> field && field != "-") {
    }
    std::string fsType, source;
    fields >> fsType >> source;
    Mount mount;
    mount.device = device;
    mount.mountPoint = Unescape(mountPoint);
    mount.source = Unescape(source);
    mount.readOnly = ("," + options + ",").find(",ro,") != std::string::npos;
    mounts.push_back(mount);
  }
  return mounts;
}

// The nearest existing folder of a path (a folder about to be created counts as its parent's).
std::string ExistingAncestor(const std::string& path) {
  std::error_code ec;
  fs::path current = fs::absolute(path.empty() ? "/" : path, ec);
  while (!fs::exists(current, ec) && current.has_parent_path() && current != current.parent_path())
    current = current.parent_path();
  auto real = fs::canonical(current, ec);
  return ec ? current.string() : real.string();
}

bool Contains(const std::string& mountPoint, const std::string& path) {
  if (mountPoint == "/") return true;
  return util::StartsWith(path, mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string SysfsDevicePath(const std::string& majorMinor) {
  std::error_code ec;
  auto real = fs::canonical("/sys/dev/block/" + majorMinor, ec);
  return ec ? "" : real.string();
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return util::Trim(text);
}

bool IsRemovable(const std::string& sysfsPath) {
  // A partition has no "removable" of its own: its disk is the folder above.
  std::string value = ReadSmallFile(sysfsPath + "/removable");
  if (value.empty()) value = ReadSmallFile(fs::path(sysfsPath).parent_path().string() + "/removable");
  return value == "1";
}

uint32_t BusTypeOfSysfsPath(const std::string& path) {
  if (path.empty()) return 0;
  if (path.find("/usb") != std::string::npos) return kBusTypeUsb;
  if (path.find("/nvme") != std::string::npos) return 17;  // BusTypeNvme
  if (path.find("/mmc") != std::string::npos) return 12;   // BusTypeSd
  if (path.find("/ata") != std::string::npos) return 11;   // BusTypeSata
  if (path.find("/virtio") != std::string::npos) return 14;  // BusTypeVirtual
  if (path.find("/virtual/block/loop") != std::string::npos) return 15;  // BusTypeFileBackedVirtual
  if (path.find("/host") != std::string::npos) return 1;   // BusTypeScsi
  return 0;
}

}  // namespace

bool LinuxPlatform::FreeSpace(const std::string& path, uint64_t* availableToCaller, uint64_t* totalFree) {
  struct statvfs info;
  if (::statvfs(ExistingAncestor(path).c_str(), &info) != 0) return false;
  if (availableToCaller) *availableToCaller = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  if (totalFree) *totalFree = static_cast<uint64_t>(info.f_bfree) * info.f_frsize;
  return true;
}

std::string LinuxPlatform::DriveOf(const std::string& path) {
  const std::string real = ExistingAncestor(path);
  std::string best;
  for (const Mount& mount : ReadMounts()) {
    if (Contains(mount.mountPoint, real) && mount.mountPoint.size() >= best.size()) best = mount.mountPoint;
  }
  return best.empty() ? "/" : best;
}

std::vector<DriveInfo> LinuxPlatform::FixedDrives() {
  std::vector<DriveInfo> drives;
  std::set<std::string> seenDevices;
  for (const Mount& mount : ReadMounts()) {
    if (mount.readOnly || !util::StartsWith(mount.source, "/dev/")) continue;
    if (!IsFolder(mount.mountPoint)) continue;  // a bind-mounted single file is no drive
    if (!seenDevices.insert(mount.device).second) continue;
    std::string sysfs = SysfsDevicePath(mount.device);
    if (sysfs.empty() || IsRemovable(sysfs)) continue;
    drives.push_back({mount.mountPoint, BusTypeOfSysfsPath(sysfs)});
  }
  return drives;
}

uint32_t LinuxPlatform::DriveBusType(const std::string& root) {
  const std::string real = ExistingAncestor(root);
  std::string best, device;
  for (const Mount& mount : ReadMounts()) {
    if (Contains(mount.mountPoint, real) && mount.mountPoint.size() >= best.size()) {
      best = mount.mountPoint;
      device = mount.device;
    }
  }
  return device.empty() ? 0 : BusTypeOfSysfsPath(SysfsDevicePath(device));
}

}  // namespace platform
