#include "language/TextFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace language {

namespace {

struct Conversion {
  size_t start = 0;   // at the "%"
  size_t length = 0;  // up to and with the conversion letter
  char letter = 0;    // '%' for "%%"; 0 when the conversion is cut off before a letter
};

// One printf conversion at `start`: flags, width, precision, optional length letters,
// the conversion letter. Widths given as "*" are not accepted (they would read an argument).
Conversion ReadConversion(const std::string& text, size_t start) {
  Conversion c;
  c.start = start;
  size_t i = start + 1;
  while (i < text.size() && std::strchr("-+ #0", text[i])) ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  while (i < text.size() && std::strchr("hlLqjzt", text[i])) ++i;
  if (i < text.size()) c.letter = text[i++];
  c.length = i - start;
  return c;
}

std::vector<Conversion> Conversions(const std::string& text) {
  std::vector<Conversion> out;
  for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i)) {
    Conversion c = ReadConversion(text, i);
    out.push_back(c);
    i += c.length;
  }
  return out;
}

// One conversion through snprintf, kept to a sane length (a width of a million is a typo).
template <class T>
std::string Snprintf(const std::string& piece, T value) {
  constexpr size_t kMaxRendered = 4096;
  std::string out(kMaxRendered + 1, '\0');
  int n = std::snprintf(out.data(), out.size(), piece.c_str(), value);
  if (n < 0) return piece;
  out.resize(std::min(static_cast<size_t>(n), kMaxRendered));
  return out;
}

bool IsFloating(const Conversion& c) { return c.letter && std::strchr("feEgGaAF", c.letter); }

// A conversion is used only when nothing but flags, width and precision sit between "%" and its
// letter: a length letter ("%lf", "%Lf") would change what printf reads.
bool Plain(const std::string& text, const Conversion& c) {
  return text.find_first_of("hlLqjzt*", c.start + 1) >= c.start + c.length - 1;
}

template <class Render>
std::string RenderFirst(const std::string& format, bool (*accepts)(const Conversion&), Render render) {
  std::string out;
  size_t done = 0;
  bool used = false;
  for (const Conversion& c : Conversions(format)) {
    out.append(format, done, c.start - done);
    const std::string piece = format.substr(c.start, c.length);
    if (c.letter == '%' && c.length == 2) {
      out += '%';
    } else if (!used && accepts(c) && Plain(format, c)) {
      out += render(piece);
      used = true;
    } else {
      out += piece;
    }
    done = c.start + c.length;
  }
  out.append(format, done, std::string::npos);
  return out;
}

}  // namespace

std::string RenderNumberFormat(const std::string& format, double value) {
  return RenderFirst(format, IsFloating, [value](const std::string& piece) { return Snprintf(piece, value); });
}

std::string RenderTextFormat(const std::string& format, const std::string& value) {
  return RenderFirst(
      format, [](const Conversion& c) { return c.letter == 's'; },
      [&value](const std::string& piece) { return Snprintf(piece, value.c_str()); });
}

std::string ConversionsOf(const std::string& format) {
  std::string out;
  for (const Conversion& c : Conversions(format))
    if (!(c.letter == '%' && c.length == 2)) out += format.substr(c.start, c.length);
  return out;
}

}  // namespace language
