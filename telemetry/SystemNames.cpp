/*
 * Reads OS facts and the UI language id from the current platform and turns them into the text
 * that telemetry reports.
 */
#include "telemetry/SystemNames.h"

#include "platform/Platform.h"
#include "util/Strings.h"

namespace telemetry {

std::string SystemOsName() {
  platform::OsFacts facts = platform::Platform::Current().GetOsFacts();
  // An empty OS name is reported as a fixed placeholder instead of an empty field.
  return facts.name.empty() ? "unknown OperatingSystem." : facts.name;
}

bool SystemIsWow64() { return platform::Platform::Current().GetOsFacts().is64BitOs; }

std::string SystemUiLanguageName() {
  const unsigned langId = platform::Platform::Current().UserUiLanguage();
  if (langId == 1033) return "English_United States";
  // Every id but the one above is written as four-digit hex twice, e.g. id 16 gives
  // "0x0010_0x0010".
  return util::Format("0x%.4x_0x%.4x", langId, langId);
}

}  // namespace telemetry
