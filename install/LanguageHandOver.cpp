/*
 * Records the chosen language where an installed product reads it. The downloader id picks the
 * place: for id 104 it is an HKCU value "kCurrentLanguage", for ids 113 to 115 an HKCU "Lang"
 * value under the maker and sibling keys, and otherwise the Inno Setup value of the product's
 * uninstall key in HKLM. Key names come from settings with built-in defaults.
 */
#include "install/LanguageHandOver.h"

#include "install/SafeNames.h"
#include "install/SetupCommandLine.h"
#include "platform/Platform.h"

namespace install {

const core::SettingKey kHandOverKey104{"Language", "HandOverKey104", BRINDLE_HANDOVER_KEY_104};
const core::SettingKey kHandOverMakerKey{"Language", "HandOverMakerKey", BRINDLE_HANDOVER_MAKER_KEY};
const core::SettingKey kHandOverSiblingName{"Language", "HandOverSiblingName", BRINDLE_HANDOVER_SIBLING_NAME};

namespace {

// These are the locale names for the "Lang" value. Indices 8, 9, those above 10 and negative ones
// all fall back to "en_US".
const char* LocaleCode(int index) {
  switch (index) {
    case 1: return "ja_JP";
    case 2: return "zh_CN";
    case 3: return "es_ES";
    case 4: return "de_DE";
    case 5: return "fr_FR";
    case 6: return "ru_RU";
    case 7: return "pt_BR";
    case 10: return "zh_TW";
    default: return "en_US";
  }
}

// The key is created first so the write has somewhere to go. False comes back if either step
// fails.
bool WriteUserValue(const std::string& key, const std::string& value, const std::string& data) {
  platform::Platform& os = platform::Platform::Current();
  return os.RegCreateKey(platform::Hive::CurrentUser, key) &&
         os.RegWriteString(platform::Hive::CurrentUser, key, value, data);
}

}  // namespace

bool HandOverLanguage(int downloaderId, int languageIndex, const std::string& softwareName) {
  // Only index 2 maps to "Chinese"; index 10 and every other index write "English".
  if (downloaderId == 104)
    return WriteUserValue(core::Settings::Get(kHandOverKey104), "kCurrentLanguage",
                          languageIndex == 2 ? "Chinese" : "English");
  if (downloaderId >= 113 && downloaderId <= 115)
    return WriteUserValue("Software\\" + core::Settings::Get(kHandOverMakerKey) + "\\" +
                              core::Settings::Get(kHandOverSiblingName),
                          "Lang", LocaleCode(languageIndex));

  platform::Platform& os = platform::Platform::Current();
  const platform::Hive hklm = platform::Hive::LocalMachine;
  // A product name "a\b" becomes key "{a_b}_is1", so it stays one subkey.
  const std::string product = "{" + SafeKeyPart(softwareName) + "}_is1";
  std::string key;
  // The 32-bit view is looked for first. With neither Uninstall key present, nothing is written
  // and false comes back.
  if (os.RegKeyExists(hklm, "SoftWare\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"))
    key = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
  else if (os.RegKeyExists(hklm, "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall"))
    key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
  else
    return false;
  // Index 1 always hands over "ja": the "jp" variant belongs to the setup switch only.
  return os.RegCreateKey(hklm, key) &&
         os.RegWriteString(hklm, key, "Inno Setup: Language", SetupLanguageCode(languageIndex, 0));
}

}  // namespace install
