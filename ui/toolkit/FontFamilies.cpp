#include "ui/toolkit/FontFamilies.h"

#include <mutex>

#include "util/Strings.h"

namespace ui {

namespace {

// Script fallbacks, in the order fontconfig is asked. Latin, Greek and Cyrillic come from
// the first family; the CJK family (its region filled in) carries Han, kana and Hangul.
const char* const kSansScripts = "Noto Sans Arabic,Noto Sans Devanagari,Noto Sans Thai,Noto Sans CJK %s,DejaVu Sans";
const char* const kSerifScripts =
    "Noto Naskh Arabic,Noto Serif Devanagari,Noto Serif Thai,Noto Serif CJK %s,DejaVu Serif";

struct FaceFamilies {
  const char* face;   // lower case
  const char* first;  // the installed family standing in for it; %s: the Han region
  bool serif;
};

// Debian's packages: fonts-liberation (Arial and Times New Roman metrics), fonts-noto-cjk
// (the CJK faces), fonts-noto-core (Arabic, Devanagari, Thai). The Chinese faces draw Han
// in the region of the text's language; the Japanese and Korean ones keep their own.
const FaceFamilies kFaces[] = {
    {"tahoma", "Liberation Sans", false},
    {"arial", "Liberation Sans", false},
    {"times new roman", "Liberation Serif", true},
    {"microsoft yahei", "Noto Sans CJK %s", false},
    {"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", "Noto Sans CJK %s", false},  // 微软雅黑
    {"meiryo ui", "Noto Sans CJK JP", false},
    {"meiryo", "Noto Sans CJK JP", false},
    {"batang", "Noto Serif CJK KR", true},
    {"simsun", "Noto Serif CJK %s", true},
};

std::mutex g_languageMutex;
std::string g_hanRegion = "SC";

std::string WithRegion(const char* families) {
  std::string region;
  {
    std::lock_guard<std::mutex> lock(g_languageMutex);
    region = g_hanRegion;
  }
  std::string out = families;
  util::ReplaceAll(out, "%s", region);
  return out;
}

}  // namespace

void SetTextLanguage(const std::string& language) {
  const std::string l = util::ToLowerAscii(language);
  std::string region = "SC";
  if (util::StartsWith(l, "ja")) region = "JP";
  else if (util::StartsWith(l, "ko")) region = "KR";
  else if (l == "zh-tw" || l == "zh-hk" || l == "zh-mo" || l == "zh-hant") region = "TC";
  std::lock_guard<std::mutex> lock(g_languageMutex);
  g_hanRegion = region;
}

std::string PangoFamiliesFor(const std::string& face) {
  const std::string f = util::ToLowerAscii(util::Trim(face));
  for (const FaceFamilies& entry : kFaces)
    if (f == entry.face) return WithRegion(entry.first) + "," + WithRegion(entry.serif ? kSerifScripts : kSansScripts);
  if (f.empty()) return "Liberation Sans," + WithRegion(kSansScripts);
  return face + ",Liberation Sans," + WithRegion(kSansScripts);
}

}  // namespace ui
