#include "core/SystemUtils.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/Platform.h"

#ifndef BRINDLE_FILE_VERSION
#error "BRINDLE_FILE_VERSION comes from the build"
#endif

namespace core {

namespace {

using platform::Hive;

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string Resolved(const std::string& path) {
  std::error_code ec;
  auto resolved = std::filesystem::weakly_canonical(path, ec);
  return ec || resolved.empty() ? path : resolved.string();
}

bool IsLink(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_symlink(path, ec);
}

}  // namespace

std::string ReadRegString(const std::string& key, const std::string& valueName) {
  auto value = platform::Platform::Current().RegReadString(Hive::LocalMachine, key, valueName);
  if (!value || util::Utf16Length(*value) > 259) return "";
  return *value;
}

bool WriteRegString(const std::string& key, const std::string& valueName, const std::string& text) {
  return platform::Platform::Current().RegWriteString(Hive::LocalMachine, key, valueName, text);
}

std::string FindInSubfolders(const std::string& folder, const std::string& name) {
  platform::Platform& os = platform::Platform::Current();
  const std::string base = WithTrailingSlash(folder);
  auto entries = os.ListFolder(base);
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    const std::string sub = base + entry;
    if (!os.IsFolder(sub)) continue;
    const std::string candidate = sub + "/" + name;
    if (os.FileExists(candidate)) return candidate;
    if (IsLink(sub)) continue;
    std::string found = FindInSubfolders(sub + "/", name);
    if (!found.empty()) return found;
  }
  return "";
}

std::string GetFileVersionText(const std::string& path) {
  const std::string own = platform::Platform::Current().OwnExecutablePath();
  if (!path.empty() && !own.empty() && Resolved(path) == Resolved(own)) return BRINDLE_FILE_VERSION;
  return "";
}

void MoveToBestFixedDrive(std::string& path) {
  platform::Platform& os = platform::Platform::Current();
  const std::string resolved = Resolved(path);
  const std::string root = os.DriveOf(resolved);
  if (root.empty() || !util::StartsWith(resolved, root)) return;
  std::string rest = resolved.substr(root.size());
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);

  std::string best = root;
  uint64_t bestFree = 0;
  for (const platform::DriveInfo& drive : os.FixedDrives()) {
    if (drive.busType == platform::kBusTypeUsb) continue;
    uint64_t available = 0;
    if (!os.FreeSpace(drive.root, &available, nullptr)) continue;
    if (available > bestFree) {
      bestFree = available;
      best = drive.root;
    }
  }
  if (best == root) return;
  path = (best == "/" ? "/" : best + "/") + rest;
}

uint32_t GetDriveBusType(const std::string& path) {
  if (path.empty()) return 0;
  return platform::Platform::Current().DriveBusType(path);
}

bool IsExeName(const std::string& text) {
  // CDN links carry tokens in the query ("setup.exe?v=2") and servers spell the extension
  // either way: only the path decides, without regard to case.
  const std::string path = util::UrlPathPart(text);
  if (util::Utf16Length(path) < 4) return true;
  return util::EndsWith(util::ToLowerAscii(path), ".exe");
}

std::string ChinaTimeTextOf(int64_t unixSeconds) {
  // A fixed zone eight hours east of UTC, without daylight saving.
  int64_t seconds = unixSeconds + 8 * 3600;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return util::Format("%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(year), static_cast<int>(month),
                      static_cast<int>(day), static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                      static_cast<int>(rest % 60));
}

std::string GetChinaTimeText() {
  using namespace std::chrono;
  return ChinaTimeTextOf(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

std::string WideToUtf8(const std::u16string& text) { return util::Utf16ToUtf8(text); }
std::string WideToUtf8(const std::string& text) { return AnsiToUtf8(text); }
std::u16string Utf8ToWide(const std::string& text) { return util::Utf8ToUtf16(text); }
std::string AnsiToUtf8(const std::string& text) { return util::Utf16ToUtf8(util::Utf8ToUtf16(text)); }

}  // namespace core
