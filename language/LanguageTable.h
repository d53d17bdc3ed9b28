// The twenty interface languages: what the settings combo offers, what each is reported as,
// where its texts and licence live, and how it is presented. A language is its index 0-19,
// which is also its item in `language_combox`.
#pragma once

namespace language {

constexpr int kLanguageCount = 20;
constexpr int kEnglish = 0;

struct LanguageInfo {
  const char* comboName;       // the combo item (shown after a leading space) and its tooltip
  const char* reportedName;    // the "SetLanguage" event's label
  const char* fileName;        // under "language/" in the skin archive
  const char* licenceControl;  // the hidden rich text of License.xml
};

// An index outside 0-19 answers as English.
const LanguageInfo& Info(int index);
const char* ReportedName(int index);

// Index for a Windows UI language identifier; identifiers not in the table give English.
int IndexForLangId(int langId);

// Height of the licence text before the 170 px the licence page adds; simplified Chinese
// carries a longer licence on a few sites.
int LicenceHeight(int index, int siteId);

// The family the carousel captions are drawn in (a Windows family name; the font table maps
// it to an installed one).
const char* CarouselFont(int index);

}  // namespace language
