/*
 * Tests ParseMarkup, which strips brace marks from skin text and returns the plain string, runs
 * that give each byte range its font, colour, underline and link, and numbered link regions. RunAt
 * is the helper the tests share to find the run that covers a byte offset, treating runs as
 * half-open ranges from start to end.
 */
#include <gtest/gtest.h>

#include "ui/toolkit/Markup.h"

namespace ui {
namespace {

// The run covering a byte offset of the plain text.
const MarkupRun* RunAt(const MarkupText& m, size_t offset) {
  for (const MarkupRun& r : m.runs) {
    // A run whose end equals the offset does not cover it, because end is exclusive.
    if (offset >= r.start && offset < r.end) return &r;
  }
  return nullptr;
}

TEST(MarkupTest, PlainTextOfTheSkinsMarks) {
  struct Case {
    const char* source;
    const char* plain;
  } cases[] = {
      // Closing marks without an opening one leave nothing behind.
      {"{f 1}Are you sure to cancel installation?{/c}{/f}", "Are you sure to cancel installation?"},
      {"{/u}{/a}{/p}text{/f}{/c}", "text"},
      {"one{n}two", "one\ntwo"},
      {"one{n}{/n}two", "one\ntwo"},
      {"{p}first{/p}{p}second{/p}", "first\nsecond\n"},
      // Braces that are no mark stay as they are.
      {"a {b} c {f x", "a {b} c {f x"},
      {"{x 1}set{}", "{x 1}set{}"},
      {"100%", "100%"},
      {"", ""},
  };
  // {n} and {p} closings become newlines while {/n} adds nothing, and unknown or unclosed braces
  // are copied as they are.
  for (const Case& c : cases) EXPECT_EQ(ParseMarkup(c.source).plain, c.plain) << c.source;
}

TEST(MarkupTest, FontColourAndUnderlineNestAndUnwind) {
  MarkupText m = ParseMarkup("{f 4}{c #000000}Installing {/c} {/f}{f 0}{c #000001}42%{/c}{/f}{f 4} done{/f}");
  ASSERT_EQ(m.plain, "Installing  42% done");
  const MarkupRun* first = RunAt(m, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->font, 4);
  // Six hex digits gain an opaque 0xFF alpha byte.
  EXPECT_EQ(*first->color, 0xFF000000u);
  const MarkupRun* space = RunAt(m, m.plain.find("  ") + 1);
  EXPECT_EQ(space->font, 4);
  // Between {/c} and {/f} the colour is unset while font 4 still holds.
  EXPECT_FALSE(space->color.has_value());
  const MarkupRun* percent = RunAt(m, m.plain.find("42"));
  EXPECT_EQ(percent->font, 0);
  EXPECT_EQ(*percent->color, 0xFF000001u);
  EXPECT_EQ(RunAt(m, m.plain.find("done"))->font, 4);

  MarkupText u = ParseMarkup("a{u}b{u}c{/u}d{/u}e{/u}f");
  EXPECT_EQ(u.plain, "abcdef");
  std::string underlined;
  for (size_t i = 0; i < u.plain.size(); ++i) underlined += RunAt(u, i)->underline ? '1' : '0';
  // Underline stays on while any {u} is open, and the extra {/u} before f does nothing: a0 b1 c1
  // d1 e0 f0.
  EXPECT_EQ(underlined, "011100");
}

TEST(MarkupTest, LinksAreNumberedRegions) {
  MarkupText m = ParseMarkup(
      "{f 1}{c #000000}I've read and agreed{/c}{/f} {f 1}{a}{u}{c #000001}Brindle License Agreement{/c}{/u}{/a}{/f}"
      " and {a}second{/a}{a}open to the end");
  ASSERT_EQ(m.links.size(), 3u);
  EXPECT_EQ(m.plain.substr(m.links[0].start, m.links[0].end - m.links[0].start), "Brindle License Agreement");
  EXPECT_EQ(m.plain.substr(m.links[1].start, m.links[1].end - m.links[1].start), "second");
  EXPECT_EQ(m.plain.substr(m.links[2].start), "open to the end");
  // An {a} that is never closed runs to the end of the plain text.
  EXPECT_EQ(m.links[2].end, m.plain.size());
  EXPECT_EQ(RunAt(m, m.links[0].start)->link, 0);
  EXPECT_TRUE(RunAt(m, m.links[0].start)->underline);
  // Text outside any link has link -1.
  EXPECT_EQ(RunAt(m, 0)->link, -1);
}

TEST(MarkupTest, RunsCoverThePlainTextWithoutGaps) {
  MarkupText m = ParseMarkup("{f 10}Title{/f}{n}{/n}{f 12}{p}Body {c #123456}text{/c}.{/p}{/f}{n}{/n}");
  size_t at = 0;
  for (const MarkupRun& r : m.runs) {
    // Each run starts where the previous one ended and is non-empty, so the runs tile the plain
    // text.
    EXPECT_EQ(r.start, at);
    EXPECT_LT(r.start, r.end);
    at = r.end;
  }
  EXPECT_EQ(at, m.plain.size());
  EXPECT_EQ(m.plain, "Title\nBody text.\n\n");
}

}  // namespace
}  // namespace ui
