/*
 * Builds the silent setup command line. It also maps the window's language index to the setup's
 * language code, the product page label and the log file name. Both index tables share one order,
 * so one index selects matching entries.
 */
#include "install/SetupCommandLine.h"

#include "install/SafeNames.h"
#include "util/Strings.h"

namespace install {

namespace {
constexpr const char* kLanguageCodes[] = {"en", "ja", "zhcn", "es", "de", "fr", "ru", "pt", "ar", "it",
                                          "zhtw", "ko", "nl", "id", "tr", "hi", "th", "my", "se", "cz"};
constexpr const char* kProductPageLabels[] = {
    "product_url_english",    "product_url_japanese",  "product_url_chinesesimp", "product_url_spanish",
    "product_url_german",     "product_url_french",    "product_url_russian",     "product_url_portuguese",
    "product_url_arabic",     "product_url_italiano",  "product_url_chinesetrad", "product_url_korean",
    "product_url_nederlands", "product_url_indonesian", "product_url_turkish",    "product_url_hindi",
    "product_url_thai",       "product_url_malay",     "product_url_swedish",     "product_url_czech"};
// This is the entry count of each table, so only indices 0..19 are ever looked up.
constexpr int kLanguages = 20;
}  // namespace

SetupCommandLine BuildSetupCommandLine(const SetupCommandInput& input) {
  SetupCommandLine line;
  // The argument list carries the folder bare, since no shell splits it; only the log text adds
  // quotes.
  line.args = {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=" + input.installFolder, "/LANG=" + input.languageCode};
  line.text = " /VERYSILENT /SP- /NORESTART /DIR=\"" + input.installFolder + "\" /LANG=" + input.languageCode;
  if (!input.logPath.empty()) {
    line.args.push_back("/LOG=" + input.logPath);
    line.text += " /LOG=\"" + input.logPath + "\"";
  }
  // An installer file name without "_" is passed on as "null".
  const std::string source =
      input.installerFileName.find('_') != std::string::npos ? input.installerFileName : std::string("null");
  // The switch is trimmed only to decide whether it is there and to build the argument. The text
  // keeps the setting's own spacing, whose leading space separates it from the previous switch.
  const std::string extra = util::Trim(input.extraSwitch);
  if (!extra.empty()) {
    line.args.push_back(extra + source);
    line.text += input.extraSwitch + source;
  }
  return line;
}

std::string SetupLanguageCode(int languageIndex, int downloaderId) {
  if (languageIndex < 0 || languageIndex >= kLanguages) return "en";
  // For ids 117 to 125 other than 121, index 1 gives "jp"; every other case reads the table.
  if (languageIndex == 1 && downloaderId >= 117 && downloaderId <= 125 && downloaderId != 121) return "jp";
  return kLanguageCodes[languageIndex];
}

const char* ProductPageLabel(int languageIndex) {
  if (languageIndex < 0 || languageIndex >= kLanguages) return nullptr;
  return kProductPageLabels[languageIndex];
}

std::string SetupLogName(const std::string& softwareName, const std::tm& t) {
  // The server's name is cut so that "_Setup_", the fourteen digits and ".log" still fit.
  const std::string name = SafeFileNamePart(softwareName, kMaxFileNameBytes - 25);
  // %.4d pads the year to four digits and %.2d pads the other fields to two. The stamp is
  // therefore fourteen digits for years 1000 to 9999.
  return util::Format("%s_Setup_%.4d%.2d%.2d%.2d%.2d%.2d.log", name.c_str(),
                      t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace install
