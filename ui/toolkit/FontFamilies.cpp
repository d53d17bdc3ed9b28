#include "ui/toolkit/FontFamilies.h"

#include "util/Strings.h"

namespace ui {

namespace {

// Script fallbacks, in the order fontconfig is asked. Latin, Greek and Cyrillic come from
// the first family; the CJK families carry Han, kana and Hangul alike.
const char* const kSansScripts = "Noto Sans Arabic,Noto Sans Devanagari,Noto Sans Thai,Noto Sans CJK SC,DejaVu Sans";
const char* const kSerifScripts =
    "Noto Naskh Arabic,Noto Serif Devanagari,Noto Serif Thai,Noto Serif CJK SC,DejaVu Serif";

struct FaceFamilies {
  const char* face;   // lower case
  const char* first;  // the installed family standing in for it
  bool serif;
};

// Debian's packages: fonts-liberation (Arial and Times New Roman metrics), fonts-noto-cjk
// (the CJK faces), fonts-noto-core (Arabic, Devanagari, Thai).
const FaceFamilies kFaces[] = {
    {"tahoma", "Liberation Sans", false},
    {"arial", "Liberation Sans", false},
    {"times new roman", "Liberation Serif", true},
    {"microsoft yahei", "Noto Sans CJK SC", false},
    {"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", "Noto Sans CJK SC", false},  // 微软雅黑
    {"meiryo ui", "Noto Sans CJK JP", false},
    {"meiryo", "Noto Sans CJK JP", false},
    {"batang", "Noto Serif CJK KR", true},
    {"simsun", "Noto Serif CJK SC", true},
};

}  // namespace

std::string PangoFamiliesFor(const std::string& face) {
  const std::string f = util::ToLowerAscii(util::Trim(face));
  for (const FaceFamilies& entry : kFaces)
    if (f == entry.face) return std::string(entry.first) + "," + (entry.serif ? kSerifScripts : kSansScripts);
  if (f.empty()) return std::string("Liberation Sans,") + kSansScripts;
  return face + ",Liberation Sans," + kSansScripts;
}

}  // namespace ui
