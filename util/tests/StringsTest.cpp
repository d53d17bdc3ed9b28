#include "util/Strings.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(ReplaceAll, ReplacesLeftToRightAndContinuesAfterEachReplacement) {
  struct Case { std::string text, search, replacement, expected; int count; };
  const Case cases[] = {
      {"a-b-c", "-", "+", "a+b+c", 2},
      {"aaa", "a", "aa", "aaaaaa", 3},  // never re-scans what it inserted
      {"aaaa", "aa", "a", "aa", 2},
      {"", "a", "b", "", 0},
      {"abc", "", "x", "abc", 0},
      {"abc", "d", "x", "abc", 0},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ReplaceAll(text, c.search, c.replacement), c.count) << c.text;
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(ParseLeadingInt, BehavesLikeTheRuntimeConversion) {
  EXPECT_EQ(ParseLeadingInt("277"), 277);
  EXPECT_EQ(ParseLeadingInt("  -12abc"), -12);
  EXPECT_EQ(ParseLeadingInt("abc"), 0);
  EXPECT_EQ(ParseLeadingInt(""), 0);
  EXPECT_EQ(ParseLeadingInt("5368709120"), 5368709120LL);
  int64_t v = 0;
  EXPECT_TRUE(ParseInt64("-42", &v));
  EXPECT_EQ(v, -42);
  EXPECT_FALSE(ParseInt64("42x", &v));
  EXPECT_FALSE(ParseInt64(" 42", &v));
  EXPECT_FALSE(ParseInt64("99999999999999999999", &v));
}

TEST(Utf, RoundTripsAndCountsUtf16Units) {
  const std::string text = "Brindle \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80";  // CJK and an emoji
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  EXPECT_EQ(Utf32ToUtf8(Utf8ToUtf32(text)), text);
  EXPECT_EQ(Utf16Length(text), 8u + 2u + 1u + 2u);  // the emoji is a surrogate pair
  EXPECT_EQ(Utf8ToUtf32("\xFF" "a"), std::u32string(U"\uFFFD" "a"));
  EXPECT_EQ(Utf8ToUtf32("\xE4\xB8"), std::u32string(U"\uFFFD"));  // truncated sequence
}

TEST(Hex, FormatsBothCases) {
  const uint8_t bytes[] = {0x00, 0xAB, 0x7f};
  EXPECT_EQ(HexLower(bytes, 3), "00ab7f");
  EXPECT_EQ(HexUpper(bytes, 3), "00AB7F");
  EXPECT_EQ(Format("%s-%04d", "x", 7), "x-0007");
}

TEST(OutsideText, ControlCharactersBecomeVisibleEscapes) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"2.0.0.1", "2.0.0.1"},
      {"2.0\n2026-01-01 00:00:00,000--[Thread](1)  forged", "2.0\\n2026-01-01 00:00:00,000--[Thread](1)  forged"},
      {"a\r\tb", "a\\r\\tb"},
      {std::string("nul\0esc\x1b del\x7f", 13), "nul\\x00esc\\x1b del\\x7f"},
      {"next line \xC2\x85 stays one", "next line \\u0085 stays one"},  // NEL, a C1 control
      {"\xE4\xB8\xAD\xC2\xA0 C:\\x", "\xE4\xB8\xAD\xC2\xA0 C:\\x"},     // text and no-break space kept
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControlCharacters(c.in), c.out) << c.in;
}

TEST(OutsideText, UrlCredentialsAreMaskedWhereverAUrlStands) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"https://user:secret@h.example.com/x.exe", "https://***@h.example.com/x.exe"},
      {"https://token@h.example.com", "https://***@h.example.com"},
      {" UrlUsed: http://a:b@127.0.0.1:8/p?mail=x@y.z, http://c:d@h/",
       " UrlUsed: http://***@127.0.0.1:8/p?mail=x@y.z, http://***@h/"},
      {"https://h.example.com/a@b/c?x=@", "https://h.example.com/a@b/c?x=@"},  // no user information
      {"ftp://p%40ss:w@rd@h/", "ftp://***@h/"},
      {"no url: user@host", "no url: user@host"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskUrlCredentials(c.in), c.out) << c.in;
  EXPECT_EQ(UrlPathPart("https://h/BrindleSetup.exe?v=2#top"), "https://h/BrindleSetup.exe");
  EXPECT_EQ(UrlPathPart("https://h/a#b?c"), "https://h/a");
}

}  // namespace
}  // namespace util
