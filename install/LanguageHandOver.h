// Hands the chosen interface language over to the installed product through the registry
// store, where the product's own setup would have recorded it.
#pragma once

#include <string>

#include "core/Settings.h"

namespace install {

// The sibling products whose language the installers of some downloader ids set instead:
// for id 104 the key (HKCU) of value "kCurrentLanguage"; for ids 113 to 115 the maker key
// and the sibling product's name under "Software\" (HKCU, value "Lang"). Settings of section
// [Language].
extern const core::SettingKey kHandOverKey104;
extern const core::SettingKey kHandOverMakerKey;
extern const core::SettingKey kHandOverSiblingName;

// Writes the language of `languageIndex` for the product `softwareName` (a server field, kept
// to one key name). `downloaderId` is the product configuration's, which a server answer
// may have changed. True when the registry write succeeded; callers ignore it.
bool HandOverLanguage(int downloaderId, int languageIndex, const std::string& softwareName);

}  // namespace install
