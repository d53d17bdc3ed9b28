// The language files' formats rendered as the window shows them.
#include "language/TextFormat.h"

#include <gtest/gtest.h>

namespace language {
namespace {

TEST(TextFormatTest, NumberFormats) {
  struct Case {
    const char* format;
    double value;
    const char* shown;
  } cases[] = {
      {"Space available : %.1fGB", 12.345, "Space available : 12.3GB"},
      {"{f 0}{c #000001}%0.f%%{/c}{/f} completed", 42.4, "{f 0}{c #000001}42%{/c}{/f} completed"},
      {"%0.f%%", 99.5, "100%"},
      {"Space required : 2.3M", 7, "Space required : 2.3M"},
      {"", 7, ""},
      // Anything but the one floating conversion is shown as written, never handed to printf.
      {"%s free: %.1f", 1.25, "%s free: 1.2"},
      {"%n%.1f", 3, "%n3.0"},
      {"%.1f and %.1f", 2, "2.0 and %.1f"},
      {"%lf %*f", 2, "%lf %*f"},
      {"100%", 1, "100%"},
      {"50 %d", 1, "50 %d"},
      {"%e", 1500, "1.500000e+03"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderNumberFormat(c.format, c.value), c.shown) << c.format;
  // An absurd width is cut to a sane length, not allocated.
  EXPECT_LE(RenderNumberFormat("%999999.1f", 1).size(), 4096u);
}

TEST(TextFormatTest, TextFormatsTakeOnlyOneString) {
  EXPECT_EQ(RenderTextFormat("Space required : %s", "2.3M"), "Space required : 2.3M");
  EXPECT_EQ(RenderTextFormat("Space required : 2.3M", "9M"), "Space required : 2.3M");
  EXPECT_EQ(RenderTextFormat("%d %s %s %%", "x"), "%d x %s %");
}

TEST(TextFormatTest, ConversionsAreListedAsWritten) {
  EXPECT_EQ(ConversionsOf("{f 4}Installing...{/f}{f 0}%0.f%%{/f} done"), "%0.f");
  EXPECT_EQ(ConversionsOf("Space available : %.1fGB"), "%.1f");
  EXPECT_EQ(ConversionsOf("%s and %.2f%%"), "%s%.2f");
  EXPECT_EQ(ConversionsOf("no conversion"), "");
}

}  // namespace
}  // namespace language
