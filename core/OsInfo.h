// What the installer tells about the operating system: its name and version number, the
// Windows 11 and 64-bit questions, the user's UI language, the screen, and the firewall.
//
// On Linux the name is the distribution's PRETTY_NAME with version number 10, which never
// selects the older-Windows branches; a test fakes platform::OsFacts to reach them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// The OS name; *version gets 11, 10, 8.1 or, before Windows 8.1, an ordinal (0 NT 4 ... 8 Windows 8).
std::string GetOsVersionName(float* version);

// The registry store's CurrentBuild (else CurrentBuildNumber) of "Windows NT\CurrentVersion"
// is above 21999.
bool IsWindows11();

// On Windows: the process runs under WOW64. On Linux it answers whether the OS is 64-bit, so
// the refusal of 32-bit systems fires only on a 32-bit OS.
bool IsWow64();

// "Language_Country" of the user's UI language (LANGID), or "0x%.4x_0x%.4x" when unknown.
std::string GetUILanguageName();
std::string UILanguageNameOf(uint16_t langId);
size_t UILanguageNameCount();

// Fills the screen size; returns the display scale (1 where the platform knows no scaling),
// 0 with a size of 0 by 0 when there is no screen.
float GetScreenResolution(int* width, int* height);

// Linux has no per-application firewall authorisation: prints the failure the Windows
// firewall objects give when they are missing and returns -1.
int AuthorizeInFirewall(const std::string& executablePath);

}  // namespace core
