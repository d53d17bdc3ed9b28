// The Windows face names of the skin ("Tahoma", "Microsoft YaHei", "Times New Roman",
// "Meiryo UI", "Batang"...) as lists of installed families for pango. Each list starts with
// a family of the same look and metrics for the face's own script and goes on with a family
// per script the skin's languages use (Arabic, Devanagari, Thai, Chinese, Japanese, Korean),
// sans or serif like the face, so every language finds its glyphs in a matching style.
#pragma once

#include <string>

namespace ui {

// Comma-separated pango family list for a face name of a font table (case-blind).
std::string PangoFamiliesFor(const std::string& face);

// The language the windows' texts are in ("ja", "ko", "zh-tw", "zh-cn", ...). It chooses
// which regional design of the Han characters the CJK families draw: Japanese, Korean,
// traditional Chinese, else simplified Chinese (the default). Any thread.
void SetTextLanguage(const std::string& language);

}  // namespace ui
