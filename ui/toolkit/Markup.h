// The inline text mark-up of language and layout texts:
//   {f n}..{/f} font n of the window's table   {c #rrggbb}..{/c} colour   {a}..{/a} link
//   {u}..{/u} underline   {n} line break ({/n} ignored)   {p}..{/p} paragraph
// A closing mark without an open mark of its kind does nothing (the language files close
// {f 1} with {/c}{/f}); a brace that does not form a known mark is ordinary text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/toolkit/Geometry.h"

namespace ui {

// A stretch of the plain text with one style. Offsets are byte offsets into `plain`.
struct MarkupRun {
  size_t start = 0;
  size_t end = 0;
  int font = -1;                // -1: the control's own font
  std::optional<Color> color;   // absent: the control's text colour
  bool underline = false;
  int link = -1;                // index into MarkupText::links, -1 outside links
};

struct MarkupLink {
  size_t start = 0;
  size_t end = 0;
};

struct MarkupText {
  std::string plain;  // the text without marks; "\n" where {n} and paragraphs break lines
  std::vector<MarkupRun> runs;    // cover `plain` in order, adjacent equal styles merged
  std::vector<MarkupLink> links;  // in order of their {a}
};

MarkupText ParseMarkup(const std::string& text);

}  // namespace ui
