/*
 * Unit tests for the toolkit's attribute parsers: colours, edge, size and bool values, the image
 * mini-language, and resource entry names. The cases show which inputs are accepted and what each
 * parses to, including that a failed parse leaves the output untouched, and that a memory provider
 * finds entries whatever the case or path separators used in the lookup.
 */
#include <gtest/gtest.h>

#include "ui/toolkit/Attributes.h"
#include "ui/toolkit/ImageSpec.h"
#include "ui/toolkit/ResourceProvider.h"

namespace ui {
namespace {

TEST(AttributesTest, ColoursWithAndWithoutAlpha) {
  struct Case {
    const char* text;
    bool ok;
    Color value;
  } cases[] = {
      {"#FFF7F7F7", true, 0xFFF7F7F7}, {"#e6e6e6", true, 0xFFE6E6E6}, {"#0057C0FF", true, 0x0057C0FF},
      {"#000001", true, 0xFF000001},   {" #ff28bf74 ", true, 0xFF28BF74}, {"e6e6e6", false, 0},
      {"#e6e6e", false, 0},            {"#GGGGGG", false, 0},            {"", false, 0},
  };
  for (const Case& c : cases) {
    // A sentinel value: after a rejected input, out must still hold it.
    Color out = 0x12345678;
    EXPECT_EQ(attr::ParseColor(c.text, &out), c.ok) << c.text;
    // Eight hex digits keep their alpha, six get an opaque 0xFF, and surrounding spaces are
    // accepted; a missing '#', five digits, non-hex characters and the empty string are all
    // rejected.
    EXPECT_EQ(out, c.ok ? c.value : 0x12345678u) << c.text;
  }
}

TEST(AttributesTest, GeometryForms) {
  Edges e;
  EXPECT_TRUE(attr::ParseEdges("30,10,30,0", &e));
  EXPECT_EQ(e, (Edges{30, 10, 30, 0}));
  // ParseBorderSize accepts one value for all four sides as well as four values, while ParseEdges
  // needs exactly four numbers.
  EXPECT_TRUE(attr::ParseBorderSize("1", &e));
  EXPECT_EQ(e, (Edges{1, 1, 1, 1}));
  EXPECT_TRUE(attr::ParseBorderSize("1,0,2,2", &e));
  EXPECT_EQ(e, (Edges{1, 0, 2, 2}));
  EXPECT_FALSE(attr::ParseEdges("1,2,3", &e));
  EXPECT_FALSE(attr::ParseEdges("1,2,x,4", &e));
  Size s;
  EXPECT_TRUE(attr::ParseSize("650,560", &s));
  EXPECT_EQ(s, (Size{650, 560}));
  EXPECT_FALSE(attr::ParseSize("650", &s));
  bool b = false;
  EXPECT_TRUE(attr::ParseBool("true", &b) && b);
  EXPECT_FALSE(attr::ParseBool("yes", &b));
}

TEST(AttributesTest, ImageMiniLanguage) {
  ImageSpec image;
  // A bare file name with no key='value' pairs sets only the file and leaves source empty.
  ASSERT_TRUE(ParseImageSpec("skin\\bkprogress.png", &image));
  EXPECT_EQ(image.file, "skin\\bkprogress.png");
  EXPECT_FALSE(image.source.has_value());

  // The XML reader has already turned &apos; into quotes.
  ASSERT_TRUE(ParseImageSpec("file='skin\\progress.png' source='1,1,149,6' corner='1,1,1,1'", &image));
  EXPECT_EQ(image.file, "skin\\progress.png");
  EXPECT_EQ(*image.source, (Rect{1, 1, 149, 6}));
  EXPECT_EQ(image.corner, (Edges{1, 1, 1, 1}));

  ASSERT_TRUE(ParseImageSpec("file='scrollbar.bmp' source='0,0,16,16' mask='#FFFF00FF' dest='0,0,20,20'", &image));
  EXPECT_EQ(*image.mask, 0xFFFF00FFu);
  EXPECT_EQ(*image.dest, (Rect{0, 0, 20, 20}));

  // Rejected: an unterminated quote, no file key, a source with three numbers, and an unquoted
  // value.
  for (const char* bad : {"file='a.png", "source='0,0,1,1'", "file='a.png' source='0,0,1'", "file=a.png"}) {
    EXPECT_FALSE(ParseImageSpec(bad, &image)) << bad;
  }
}

TEST(AttributesTest, EntryNamesIgnoreCaseAndSeparators) {
  struct Case {
    const char* written;
    const char* entry;
  } cases[] = {
      {"skin\\btn_Start_now.png", "skin/btn_start_now.png"},
      {"skin\\Combo_over.png", "skin/combo_over.png"},
      {"skin/anima\\1.png", "skin/anima/1.png"},
      {"configure\\configure.xml", "configure/configure.xml"},
      {"./InstallMainWnd.xml", "installmainwnd.xml"},
      {"skin\\\\gif//bg00.png", "skin/gif/bg00.png"},
  };
  MemoryResourceProvider resources;
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeEntryName(c.written), c.entry);
    // Each entry is stored under its normalised name, with that name as its contents, so the reads
    // below can check which entry was found.
    resources.Add(c.entry, c.entry);
  }
  std::string bytes;
  // A lookup with upper case and backslashes still finds the entry, while a truncated extension
  // does not.
  EXPECT_TRUE(resources.Read("SKIN\\BTN_START_NOW.PNG", &bytes));
  EXPECT_EQ(bytes, "skin/btn_start_now.png");
  EXPECT_FALSE(resources.Read("skin/btn_start_now.pn", &bytes));
}

}  // namespace
}  // namespace ui
