// The skin's Windows faces resolve to installed families that draw every script of the
// twenty languages, and right-to-left text is shaped and placed as its reader expects.
#include "ui/toolkit/FontFamilies.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <set>

#include "ui/toolkit/Bitmap.h"
#include "ui/toolkit/FontTable.h"
#include "ui/toolkit/TextBlock.h"
#include "ui/toolkit/WindowProperties.h"
#include "util/Strings.h"

namespace ui {
namespace {

// Faces walked by the two tests below. For each entry, every family it maps to must be installed
// and every sample script must resolve, so adding a face here also requires its families to be set
// up.
const char* const kFaces[] = {"Tahoma", "Times New Roman", "Microsoft YaHei", "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91",
                              "Meiryo UI", "batang", "Batang", "SimSun", ""};

// Builds a table with a single entry, so font index 0 in a TextStyle refers to this face at
// sizePx.
FontTable TableOf(const std::string& face, int sizePx = 14) {
  FontTable table;
  FontSpec spec;
  spec.face = face;
  spec.sizePx = sizePx;
  table.Add(spec);
  return table;
}

TEST(FontFamiliesTest, EveryFamilyNamedIsInstalled) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
  std::set<std::string> installed;
  // Family names are lower-cased here and below, so the membership check ignores case and "batang"
  // and "Batang" are both checked against the same installed name.
  for (int i = 0; i < count; ++i) installed.insert(util::ToLowerAscii(pango_font_family_get_name(families[i])));
  g_free(families);
  // The language set here changes what PangoFamiliesFor returns, so every face is checked under
  // each of these languages.
  for (const char* language : {"ja", "ko", "zh-tw", "zh-cn", "en"}) {
    SetTextLanguage(language);
    for (const char* face : kFaces)
      for (const std::string& family : util::Split(PangoFamiliesFor(face), ','))
        EXPECT_TRUE(installed.count(util::ToLowerAscii(family)))
            << family << " (for \"" << face << "\" in " << language << ") is not installed: see scripts/setup";
  }
  // An empty language restores the default mapping, which the unknown-face check and later tests
  // rely on.
  SetTextLanguage("");
  EXPECT_TRUE(util::StartsWith(PangoFamiliesFor("Some Face"), "Some Face,")) << "an unknown face is still asked for first";
}

TEST(FontFamiliesTest, EveryFaceDrawsEveryScriptOfTheLanguages) {
  const char* const samples[] = {
      "Brindle Install", "Čeština Türkçe Español", "Установка",  "التثبيت",  "स्थापना करें",
      "การติดตั้ง",        "설치",                  "インストール", "安装程序", "安裝程式，請稍候",
  };
  for (const char* face : kFaces) {
    for (const char* sample : samples) {
      TextStyle style;
      style.font = 0;
      // Starts at -1, so the check fails if Measure never writes the count, as well as when it
      // reports glyphs it cannot draw.
      int unknown = -1;
      TextBlock::Measure(sample, style, TableOf(face), 0, &unknown);
      EXPECT_EQ(unknown, 0) << "\"" << sample << "\" in " << face;
    }
  }
}

TEST(FontFamiliesTest, HanIsDrawnInTheRegionalDesignOfTheTextsLanguage) {
  struct Case {
    const char* language;
    const char* sans;
  } cases[] = {{"ja", "Noto Sans CJK JP"}, {"ko", "Noto Sans CJK KR"}, {"zh-tw", "Noto Sans CJK TC"},
               {"zh-cn", "Noto Sans CJK SC"}, {"ru", "Noto Sans CJK SC"}};
  // "ru" expects the SC family: a language without its own Han design falls back to simplified
  // Chinese, and so does the empty language checked after the loop.
  for (const Case& c : cases) {
    SetTextLanguage(c.language);
    EXPECT_NE(PangoFamiliesFor("Tahoma").find(c.sans), std::string::npos) << c.language;
    EXPECT_TRUE(util::StartsWith(PangoFamiliesFor("Microsoft YaHei"), c.sans)) << c.language;
    // In every case, whatever the language, Meiryo UI and batang map first to their own regional
    // families.
    EXPECT_TRUE(util::StartsWith(PangoFamiliesFor("Meiryo UI"), "Noto Sans CJK JP,")) << c.language;
    EXPECT_TRUE(util::StartsWith(PangoFamiliesFor("batang"), "Noto Serif CJK KR,")) << c.language;
  }
  SetTextLanguage("");
  EXPECT_TRUE(util::StartsWith(PangoFamiliesFor("Microsoft YaHei"), "Noto Sans CJK SC,"));
}

// Where the ink of the text's last line lies in a picture of it.
struct Ink {
  int left = -1;
  int right = -1;
};

Ink DrawLastLine(const std::string& text, TextStyle style, int width) {
  constexpr int kHeight = 120;
  auto bitmap = Bitmap::Create(width, kHeight);
  cairo_t* cr = cairo_create(bitmap->Surface());
  TextBlock block;
  block.Draw(cr, Rect::FromSize(0, 0, width, kHeight), text, style, TableOf("Tahoma", 16), WindowProperties{}, -1);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap->Surface());
  // A pixel counts as ink when its alpha byte exceeds 0x40, so faint antialiased edges are
  // ignored.
  auto inked = [&](int x, int y) { return (bitmap->PixelAt(x, y) >> 24) > 0x40; };
  int bottom = -1;
  // Scans rows upward from the bottom to find the lowest inked row, taken as the bottom of the
  // last line.
  for (int y = kHeight - 1; y >= 0 && bottom < 0; --y)
    for (int x = 0; x < width && bottom < 0; ++x)
      if (inked(x, y)) bottom = y;
  Ink ink;
  // Looks only in the 13 rows ending at that bottom, so glyphs of earlier lines are not counted.
  // left is the first inked column and right the last.
  for (int x = 0; x < width; ++x)
    for (int y = std::max(0, bottom - 12); y <= bottom; ++y)
      if (inked(x, y)) {
        if (ink.left < 0) ink.left = x;
        ink.right = x;
        break;
      }
  return ink;
}

TEST(FontFamiliesTest, ArabicIsShapedAndPlacedInItsReadingDirection) {
  // Joined letters take their narrow connecting forms: four joined behs are much narrower
  // than four of the isolated letter.
  TextStyle plain;
  plain.font = 0;
  const int joined = TextBlock::Measure("\xD8\xA8\xD8\xA8\xD8\xA8\xD8\xA8", plain, TableOf("Tahoma", 20), 0).width;
  const int isolated = TextBlock::Measure("\xD8\xA8", plain, TableOf("Tahoma", 20), 0).width;
  // Requiring less than three widths, not four, shows that joining narrowed the letters. For
  // example, if the isolated letter is 12 px wide, the joined run must be under 36 px.
  EXPECT_LT(joined, 3 * isolated);

  const std::string label = "اختر اللغة :";
  // Text on one line keeps its control's alignment: it starts where a left-aligned label does.
  TextStyle line;
  line.font = 0;
  line.singleLine = true;
  line.endEllipsis = true;
  // When the label fits on one line, both the single-line ellipsised style and the wrapping style
  // must start within 10 px of the left edge.
  EXPECT_LT(DrawLastLine(label, line, 300).left, 10);
  TextStyle wrapping;
  wrapping.font = 0;
  EXPECT_LT(DrawLastLine(label, wrapping, 300).left, 10);
  // Text on several lines reads from the right edge: its short last line ends there.
  const Ink last = DrawLastLine("يرجى قراءة هذه الاتفاقية بعناية قبل تثبيت البرنامج أو استخدامه.\nنعم", wrapping, 300);
  EXPECT_GT(last.left, 200);
  EXPECT_GT(last.right, 290);
}

}  // namespace
}  // namespace ui
