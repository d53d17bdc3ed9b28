/*
 * Answers the installer's questions about the operating system from platform::Platform::Current():
 * the OS name with a version number, the Windows 11 build check, 64-bit status, the screen size
 * and a firewall stub. GetOsVersionName handles non-Windows systems first, then the Windows 11
 * build check, then 8.1 and 10 from the major and minor numbers, and passes older versions to
 * OlderWindowsName. Version numbers are floats written through a pointer that may be null.
 */
#include "core/OsInfo.h"

#include <cstdio>

#include "platform/Platform.h"
#include "util/Strings.h"

namespace core {

namespace {

using platform::Hive;
using platform::OsFacts;

// Windows before 8.1, from GetVersionExW and GetSystemInfo. Unlisted minors of majors 4 to 6
// give an empty name and leave the number unchanged.
std::string OlderWindowsName(const OsFacts& os, float* version) {
  // Only productType 1 takes the workstation names; any other value takes the server names.
  const bool workstation = os.productType == 1;
  auto set = [&](float number, const char* name) {
    *version = number;
    return std::string(name);
  };
  switch (os.major) {
    case 4:
      // The number written is an ordinal rather than a Windows version: 0 for NT 4.0 or 95 up to 8
      // for Windows 8 or Server 2012.
      if (os.minor == 0) return set(0, os.ntPlatform ? "Windows NT 4.0" : "Windows 95");
      if (os.minor == 10) return set(1, "Windows 98");
      if (os.minor == 90) return set(2, "Microsoft Windows Me");
      return "";
    case 5:
      if (os.minor == 0) return set(3, "Windows 2000");
      if (os.minor == 1) return set(4, "Windows XP");
      if (os.minor == 2) {
        // The x64 edition name needs both a workstation and a 64-bit processor; otherwise serverR2
        // chooses between the two Server 2003 names.
        if (workstation && os.x64Processor) return set(5, "Windows XP Professional x64 Edition");
        return set(5, os.serverR2 ? "Windows Server 2003 R2" : "Windows Server 2003");
      }
      return "";
    case 6:
      if (os.minor == 0) return set(6, workstation ? "Windows Vista" : "Windows Server 2008");
      if (os.minor == 1) return set(7, workstation ? "Windows 7" : "Windows Server 2008 R2");
      if (os.minor == 2) return set(8, workstation ? "Windows 8" : "Windows Server 2012");
      return "";
    default:
      // Any other major gives "Error" and leaves *version unchanged.
      return "Error";
  }
}

}  // namespace

bool IsWindows11() {
  platform::Platform& os = platform::Platform::Current();
  // The WOW6432Node key is tried first, then the native one; when neither exists the answer is
  // false.
  std::string key = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion";
  if (!os.RegKeyExists(Hive::LocalMachine, key)) {
    key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    if (!os.RegKeyExists(Hive::LocalMachine, key)) return false;
  }
  auto build = os.RegReadString(Hive::LocalMachine, key, "CurrentBuild");
  if (!build) build = os.RegReadString(Hive::LocalMachine, key, "CurrentBuildNumber");
  // Builds from 22000 upward count: 22000 gives true, 19045 gives false.
  return build && util::ParseLeadingInt(*build) > 21999;
}

std::string GetOsVersionName(float* version) {
  float ignored = 0;
  // A null pointer is allowed: the number is written to a local and dropped.
  if (!version) version = &ignored;
  const OsFacts os = platform::Platform::Current().GetOsFacts();
  if (!os.windows) {
    *version = 10;
    // Non-Windows systems always get version 10, with the platform's name, or "Linux" when it
    // gives none.
    return os.name.empty() ? "Linux" : os.name;
  }
  // Tested before the major/minor checks, so a Windows 11 build wins even when the numbers read
  // 10.0.
  if (IsWindows11()) {
    *version = 11;
    return "Windows 11";
  }
  if (os.major == 6 && os.minor == 3) {
    *version = 8.1f;
    return "Windows 8.1";
  }
  if (os.major == 10 && os.minor == 0) {
    *version = 10;
    return "Windows 10";
  }
  return OlderWindowsName(os, version);
}

bool IsWow64() { return platform::Platform::Current().GetOsFacts().is64BitOs; }

float GetScreenResolution(int* width, int* height) {
  int w = 0, h = 0;
  bool known = platform::Platform::Current().ScreenSize(&w, &h) && w > 0 && h > 0;
  // A failed query or a non-positive dimension reports 0 by 0 with scale 0; otherwise the scale is
  // always 1.
  if (!known) w = h = 0;
  if (width) *width = w;
  if (height) *height = h;
  return known ? 1.0f : 0.0f;
}

int AuthorizeInFirewall(const std::string&) {
  // REGDB_E_CLASSNOTREG: what creating the firewall manager answers where it does not exist.
  const unsigned long kClassNotRegistered = 0x80040154UL;
  // Both lines carry the same fixed code and are flushed at once; the path argument is not used.
  std::printf("CoCreateInstance failed: 0x%08lx\n", kClassNotRegistered);
  std::printf("WindowsFirewallInitialize failed: 0x%08lx\n", kClassNotRegistered);
  std::fflush(stdout);
  return -1;
}

}  // namespace core
