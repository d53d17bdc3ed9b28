/*
 * Holds the fixed table of the twenty languages and the lookups over it. Info and ReportedName
 * bound-check the index and fall back to English. IndexForLangId scans the identifier lists and
 * falls back to English when none matches. LicenceHeight and CarouselFont switch directly on the
 * index. The position of each kLanguages entry is its index, so the kLangIds index fields, the
 * switch cases here and the combo items all depend on that order.
 */
#include "language/LanguageTable.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace language {

namespace {

// Reordering or inserting an entry shifts every later index, and the kLangIds entries and the
// switch cases below use those indexes.
const LanguageInfo kLanguages[kLanguageCount] = {
    {"English", "English", "language_english.xml", "license_english"},
    {"日本語", "Japanese", "language_japanese.xml", "license_japanese"},
    {"简体中文", "Chinese", "language_chinese.xml", "license_chinese"},
    {"Español", "Spanish", "language_spanish.xml", "license_spanish"},
    {"Deutsch", "German", "language_german.xml", "license_german"},
    {"Français", "French", "language_french.xml", "license_french"},
    {"Русский", "Russian", "language_russian.xml", "license_russian"},
    {"Português", "Portuguese", "language_portuguese.xml", "license_portuguese"},
    {"العربية", "Arabic", "language_arabic.xml", "license_arabic"},
    {"Italiano", "Italiano", "language_italiano.xml", "license_italiano"},
    {"繁體中文", "ChineseTrad", "language_chinesetrad.xml", "license_chinesetrad"},
    {"한국어", "Korean", "language_korean.xml", "license_korean"},
    // The Dutch file and its licence control are spelled differently; both names are the skin's.
    {"Nederlands", "Nederlands", "language_nederland.xml", "license_nederlands"},
    {"Bahasa Indonesia", "Indonesian", "language_indonesian.xml", "license_indonesian"},
    {"Türkçe", "Turkish", "language_turkish.xml", "license_turkish"},
    {"हिंदी", "Hindi", "language_hindi.xml", "license_hindi"},
    {"ภาษาไทย", "Thai", "language_thai.xml", "license_thai"},
    {"Bahasa Melayu", "Malay", "language_malay.xml", "license_malay"},
    {"Svenska", "Swedish", "language_swedish.xml", "license_swedish"},
    {"Čeština", "Czech", "language_czech.xml", "license_czech"},
};

// Links one kLanguages index to the Windows identifiers that select it.
struct LangIds {
  int index;
  std::initializer_list<int> ids;
};

// Only the listed sub-languages count: Chinese (Singapore, Macao) and the Arabic variants
// other than Saudi Arabia start in English.
const LangIds kLangIds[] = {
    {0, {1033, 2057, 3081, 4105, 5129, 6153, 7177, 8201, 9225, 10249, 11273}},
    {1, {1041}},
    {2, {2052}},
    {3, {1034, 2058, 3082, 4106, 5130, 6154, 7178, 8202, 9226, 10250, 11274, 12298, 13322, 14346, 15370, 16394,
         17418, 18442, 19466, 20490}},
    {4, {1031, 2055, 3079, 4103, 5127}},
    {5, {1036, 2060, 3084, 4108, 5132}},
    {6, {1049}},
    {7, {1046, 2070}},
    {8, {1025}},
    {9, {1040, 2064}},
    {10, {1028, 3076}},
    {11, {1042, 2066}},
    {12, {1043, 2067}},
    {13, {1057}},
    {14, {1055}},
    {15, {1081}},
    {16, {1054}},
    {17, {1086, 2110}},
    {18, {1053, 2077}},
    {19, {1029}},
};

// Keeps Info from reading past the array for a negative index or one of 20 or more.
bool Valid(int index) { return index >= 0 && index < kLanguageCount; }

}  // namespace

// For example, Info(-1) and Info(20) both return the English entry, so ReportedName always gets a
// valid pointer.
const LanguageInfo& Info(int index) { return kLanguages[Valid(index) ? index : kEnglish]; }

const char* ReportedName(int index) { return Info(index).reportedName; }

// Scans in table order and returns at the first match, so an identifier listed twice resolves to
// the lower index. For example, 3082 is found in the fourth entry and gives 3, while 4100 appears
// in no list and gives English.
int IndexForLangId(int langId) {
  for (const LangIds& entry : kLangIds)
    if (std::find(entry.ids.begin(), entry.ids.end(), langId) != entry.ids.end()) return entry.index;
  return kEnglish;
}

// An index outside 0-19 takes the default 1765 here, whereas Info would answer it as English. For
// index 2, siteId 118 is in `longer` and gives 1900, while siteId 119 gives 1095.
int LicenceHeight(int index, int siteId) {
  switch (index) {
    case 0: return 1370;
    case 1: return 1320;
    case 2: {
      const int longer[] = {54, 93, 118, 127, 133, 290};
      return std::find(std::begin(longer), std::end(longer), siteId) != std::end(longer) ? 1900 : 1095;
    }
    case 3: return 1440;
    case 4: return 1485;
    case 5: return 1410;
    case 6: return 1445;
    case 7: return 1295;
    case 8: return 1195;
    case 9: return 1345;
    case 10: return 1095;
    case 11: return 1175;
    case 12: return 1485;
    case 13: case 14: case 15: return 1370;
    case 16: return 1175;
    case 17: case 18: case 19: return 1410;
    default: return 1765;
  }
}

// Indexes 0, 2, 10 and 12-19, and any index out of range, fall to the default family.
const char* CarouselFont(int index) {
  switch (index) {
    case 1: return "Meiryo UI";
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: return "Times New Roman";
    case 11: return "batang";
    default: return "Microsoft YaHei";
  }
}

}  // namespace language
