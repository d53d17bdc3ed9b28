// Text helpers shared by every layer. All text is UTF-8 in memory; the "wide" forms of the
// Windows original are std::u16string where a UTF-16 length matters (MAX_PATH rules).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace util {

// Replaces every occurrence left to right, continuing after each replacement.
// Returns the number of replacements; 0 when text or search is empty.
int ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);

std::string ToLowerAscii(std::string text);
std::string ToUpperAscii(std::string text);
bool EqualsIgnoreCaseAscii(const std::string& a, const std::string& b);
bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::string& text, const std::string& suffix);
std::string Trim(const std::string& text);
std::vector<std::string> Split(const std::string& text, char separator);

// Decimal conversion as the C runtime's _wtoi/_atoi64: optional blanks and sign, then the
// longest run of digits; 0 when there is none.
int64_t ParseLeadingInt(const std::string& text);
// Strict: the whole text is an optional sign and digits, and fits.
bool ParseInt64(const std::string& text, int64_t* out);

// UTF-8 <-> UTF-16 / UTF-32. Invalid input sequences become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
std::u32string Utf8ToUtf32(const std::string& text);
std::string Utf32ToUtf8(const std::u32string& text);
// Number of UTF-16 code units the text takes (the Windows length of a path).
size_t Utf16Length(const std::string& text);

std::string HexLower(const uint8_t* bytes, size_t size);
std::string HexUpper(const uint8_t* bytes, size_t size);

// ASCII letters, digits and the characters of `keep` as they are; every other byte as %XX
// (upper-case hex).
std::string PercentEncode(const std::string& text, const char* keep);

// Outside text made safe for one line of a log or a text file: control characters (C0, DEL
// and, in UTF-8, the C1 range) become visible escapes ("\n", "\r", "\t", "\x1b", "\u0085").
// Everything else, the backslash included, stays as it is.
std::string EscapeControlCharacters(const std::string& text);

// A URL without its query and fragment (from the first "?" or "#"): what names the file.
std::string UrlPathPart(const std::string& url);

// Every URL in `text` with its user information ("user:password@") replaced by "***@", so
// credentials never reach a log or a report: "https://u:p@h/x" gives "https://***@h/x".
std::string MaskUrlCredentials(const std::string& text);

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace util
