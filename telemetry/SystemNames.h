// The system's names as the rest of the installer gives them (OS name, UI language name,
// the WOW64 answer), seen from telemetry.
#pragma once

#include <string>

namespace telemetry {

std::string SystemOsName();
bool SystemIsWow64();
// "language_country" of the user's default UI language.
std::string SystemUiLanguageName();

}  // namespace telemetry
