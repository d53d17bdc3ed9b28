#include "telemetry/RunFacts.h"

#include "platform/Platform.h"
#include "telemetry/SystemNames.h"
#include "telemetry/TelemetryDefaults.h"

namespace telemetry {

std::string CrossIdFromModulePath(const std::string& modulePath) {
  size_t slash = modulePath.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
  size_t underscore = name.rfind('_');
  size_t dot = name.rfind('.');
  if (underscore == std::string::npos || dot == std::string::npos || dot < underscore) return "";
  return name.substr(underscore + 1, dot - underscore - 1);
}

void SplitUiLanguageName(const std::string& name, std::string* language, std::string* country) {
  size_t underscore = name.find('_');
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
  facts.crossId = CrossIdFromModulePath(modulePath);
  facts.osText = SystemOsName() + (SystemIsWow64() ? " 64bit" : " 32bit");
  SplitUiLanguageName(SystemUiLanguageName(), &facts.uiLanguage, &facts.uiCountry);
  return facts;
}

}  // namespace telemetry
