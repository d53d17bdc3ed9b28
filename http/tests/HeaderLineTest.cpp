/*
 * Tests how single header lines are read and how a whole response head is collected. IsHeader
 * matches the full header name in any letter case and hands back the value without the colon, the
 * spaces after it and the CRLF. StatusOfLine reads the code from a status line and returns 0 for
 * anything else. ResponseHeads takes lines one at a time across a redirect chain: Find answers
 * from the last response only, while the logged text keeps just a capped start.
 */
#include "http/HeaderLine.h"

#include <gtest/gtest.h>

#include "http/ResponseHeads.h"

namespace http {
namespace {

TEST(HeaderLine, NamesMatchWholeAndInAnyCase) {
  // A name must match up to the colon, so "Location" does not match "Content-Location" or
  // "X-Location", and a name inside another header's value does not count either.
  struct Case {
    const char* line;
    const char* name;
    bool is;
    const char* value;
  } cases[] = {
      {"Content-Length: 10\r\n", "Content-Length", true, "10"},
      {"content-length: 10\r\n", "Content-Length", true, "10"},  // HTTP/2, or a legal HTTP/1.1 server
      {"CONTENT-LENGTH:10\r\n", "content-length", true, "10"},
      {"Content-Location: /other\r\n", "Location", false, ""},
      {"X-Location: /other\r\n", "Location", false, ""},
      {"Access-Control-Expose-Headers: Content-Range\r\n", "Content-Range", false, ""},
      {"Location: https://example.com/x\r\n", "location", true, "https://example.com/x"},
      {"HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK", false, ""},
      {"\r\n", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string value;
    EXPECT_EQ(IsHeader(c.line, c.name, &value), c.is);
    if (c.is) {
      EXPECT_EQ(value, c.value);
    }
  }
  // A trailing space after the code still reads as 206, but "HTTP/2 20" is cut short of three
  // digits and reads as 0.
  EXPECT_EQ(StatusOfLine("HTTP/1.1 206 Partial Content\r\n"), 206);
  EXPECT_EQ(StatusOfLine("HTTP/2 206 \r\n"), 206);
  EXPECT_EQ(StatusOfLine("HTTP/2 20"), 0);
  EXPECT_EQ(StatusOfLine("Content-Length: 10\r\n"), 0);
}

TEST(ResponseHeads, LooksUpTheLastResponseAndKeepsOnlyTheLoggedStartOfTheText) {
  ResponseHeads heads;
  auto add = [&](const std::string& line) { heads.AddLine(line.data(), line.size()); };
  add("HTTP/1.1 302 Found\r\n");
  add("Location: /b\r\n");
  add("CF-RAY: 1-FRA\r\n");
  add("\r\n");
  add("HTTP/2 200\r\n");
  // These 100 filler lines are 54 or 55 bytes each, about 5490 bytes in all, which pushes the
  // final content-length line well past the logged cap.
  for (int i = 0; i < 100; ++i) add("a-filler-" + std::to_string(i) + ": " + std::string(40, 'f') + "\r\n");
  add("content-length: 4096\r\n");
  add("cf-ray: 2-AMS\r\n");
  add("\r\n");
  EXPECT_EQ(heads.responseCount(), 2u);
  EXPECT_EQ(heads.status(), 200);
  EXPECT_EQ(heads.Find("Content-Length").value_or(""), "4096");  // far beyond the logged 2000 bytes
  EXPECT_FALSE(heads.Find("Location").has_value());              // that was the redirect's
  // FindRawInAny searches every response, so it finds the redirect's CF-RAY first; the value is
  // raw, with the space after the colon kept.
  EXPECT_EQ(heads.FindRawInAny("CF-RAY").value_or(""), " 1-FRA");
  EXPECT_EQ(heads.loggedText().size(), ResponseHeads::kLoggedTextLimit);
}

}  // namespace
}  // namespace http
