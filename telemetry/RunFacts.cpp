/*
 * Gathers the facts that hold for the whole run: the compiled tools version, the cross id from the
 * module path, the OS name with its bitness, and the UI language name split into language and
 * country.
 */
#include "telemetry/RunFacts.h"

#include "core/LaunchRules.h"
#include "core/OsInfo.h"

namespace telemetry {

void SplitUiLanguageName(const std::string& name, std::string* language, std::string* country) {
  size_t underscore = name.find('_');
  // Only the first "_" splits, so "a_b_c" gives language "a" and country "b_c".
  if (underscore == std::string::npos) {
    *language = *country = "Unknown";
    return;
  }
  *language = name.substr(0, underscore);
  *country = name.substr(underscore + 1);
}

RunFacts CollectRunFacts(const std::string& modulePath) {
  RunFacts facts;
  facts.toolsVersion = BRINDLE_TOOLS_VERSION;
  facts.crossId = core::CrossIdOf(modulePath);
  float version = 0;
  // Bitness follows IsWow64 alone: true gives " 64bit" and false gives " 32bit".
  facts.osText = core::GetOsVersionName(&version) + (core::IsWow64() ? " 64bit" : " 32bit");
  SplitUiLanguageName(core::GetUILanguageName(), &facts.uiLanguage, &facts.uiCountry);
  return facts;
}

}  // namespace telemetry
