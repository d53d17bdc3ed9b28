/*
 * Implements the single-line entry's editing over UTF-8 text in text_, with caret_ as a byte
 * offset kept on the first byte of a character. Mouse presses, keys and typed text move the caret
 * or change the text, then Invalidate; each change to the text also sends textchanged. PaintText
 * adjusts a horizontal scroll so the caret stays in view, draws the clipped line and, while
 * focused, a one-pixel caret.
 */
#include "ui/toolkit/Edit.h"

#include <cairo.h>

#include <algorithm>

#include "ui/toolkit/Keys.h"
#include "ui/toolkit/Painter.h"

namespace ui {

namespace {
// A UTF-8 continuation byte has the bit pattern 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// Steps back over continuation bytes to a lead byte: in "aé" (61 C3 A9), position 3 goes to 1.
size_t PreviousChar(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && IsContinuation(s[pos])) --pos;
  return pos;
}
// From position 1 in the same string, byte 2 is a continuation byte, so it returns 3. At or past
// the end it gives the size.
size_t NextChar(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  ++pos;
  while (pos < s.size() && IsContinuation(s[pos])) ++pos;
  return pos;
}
}  // namespace

void Edit::SetText(const std::string& text) {
  Label::SetText(text);
  caret_ = text_.size();
}

void Edit::OnMouseDown(Point p) {
  // The hit index may land inside a multi-byte character or past the end, so it is clamped and
  // then snapped back to a lead byte.
  caret_ = std::min(block_.IndexAt(p), text_.size());
  while (caret_ > 0 && caret_ < text_.size() && IsContinuation(text_[caret_])) --caret_;
  Invalidate();
}

void Edit::OnFocus(bool focused) {
  focused_ = focused;
  Invalidate();
}

void Edit::OnKey(int key) {
  size_t before = text_.size();
  switch (key) {
    case kKeyLeft: caret_ = PreviousChar(text_, caret_); break;
    case kKeyRight: caret_ = NextChar(text_, caret_); break;
    case kKeyHome: caret_ = 0; break;
    case kKeyEnd: caret_ = text_.size(); break;
    case kKeyBackspace:
      if (!readOnly_ && caret_ > 0) {
        size_t from = PreviousChar(text_, caret_);
        text_.erase(from, caret_ - from);
        caret_ = from;
      }
      break;
    case kKeyDelete:
      if (!readOnly_ && caret_ < text_.size()) text_.erase(caret_, NextChar(text_, caret_) - caret_);
      break;
    // Other keys return before Invalidate, so they cause no repaint.
    default: return;
  }
  Invalidate();
  // Compares lengths, so caret moves never notify, while every erase does.
  if (text_.size() != before) Notify("textchanged");
}

void Edit::OnTextInput(const std::string& utf8) {
  if (readOnly_ || utf8.empty()) return;
  std::string clean;
  // Drops bytes below 0x20 and DEL but keeps bytes from 0x80 up, so multi-byte characters pass
  // whole.
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;  // one line, no controls
  }
  if (clean.empty()) return;
  if (caret_ > text_.size()) caret_ = text_.size();
  text_.insert(caret_, clean);
  caret_ += clean.size();
  Invalidate();
  Notify("textchanged");
}

void Edit::PaintText(Painter& painter) {
  TextStyle style = MakeStyle();
  style.markup = false;
  style.endEllipsis = false;
  style.align = TextAlign::Left;
  Rect r = TextRect();
  // Keep the caret in view: a path longer than the box scrolls sideways.
  int caretX = TextBlock::Measure(text_.substr(0, std::min(caret_, text_.size())), style, painter.Fonts(), 0).width;
  // Example: with a 100 px box, the caret at 150 px and no scroll, 150 > 98, so the scroll becomes
  // 52 and the caret sits 2 px inside the right edge.
  if (caretX - scrollX_ > r.Width() - 2) scrollX_ = caretX - r.Width() + 2;
  if (caretX < scrollX_) scrollX_ = caretX;
  if (scrollX_ < 0) scrollX_ = 0;
  Painter::Guard guard(painter);
  painter.ClipTo(r);
  // Only the left edge moves by the scroll. The right edge is pushed far out so the line is laid
  // out beyond the box, and the clip keeps the drawing inside it.
  Rect shifted{r.left - scrollX_, r.top, r.right + 4096, r.bottom};
  block_.Draw(painter.Cairo(), shifted, text_, style, painter.Fonts(), painter.WindowProps(), -1);
  if (!focused_) return;
  int x = block_.XOfIndex(std::min(caret_, text_.size()));
  painter.FillRect({x, r.top + 3, x + 1, r.bottom - 3}, 0xFF333333);
}

}  // namespace ui
