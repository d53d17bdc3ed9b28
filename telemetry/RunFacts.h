// Facts of the run that every report carries, worked out once when telemetry starts.
#pragma once

#include <string>

namespace telemetry {

struct RunFacts {
  std::string toolsVersion;  // "%d.%d.%d.%d" of the installer's own version
  std::string crossId;       // from the installer's file name
  std::string osText;        // OS name + " 64bit" / " 32bit"
  std::string uiLanguage;    // "English" of "English_United States"
  std::string uiCountry;     // "United States"
};

// Splits "language_country" at the first "_"; both "Unknown" without one.
void SplitUiLanguageName(const std::string& name, std::string* language, std::string* country);

// Facts from the platform: version of this build, OS and UI language names.
RunFacts CollectRunFacts(const std::string& modulePath);

}  // namespace telemetry
