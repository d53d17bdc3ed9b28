/*
 * Paints a label's text through its TextBlock. It tracks which mark-up link is under the mouse and
 * repaints only when that link changes.
 */
#include "ui/toolkit/Label.h"

#include "ui/toolkit/Painter.h"

namespace ui {

TextStyle Label::MakeStyle() const {
  TextStyle style;
  style.font = font_;
  style.color = CurrentTextColor();
  style.align = align_;
  // Multiline text is laid out from the top without single-line forcing; otherwise it is one
  // vertically centred line.
  style.verticalCenter = !multiline_;
  style.singleLine = !multiline_;
  style.markup = showHtml_;
  style.endEllipsis = endEllipsis_;
  return style;
}

Color Label::CurrentTextColor() const { return enabled_ ? textColor_ : disabledTextColor_; }

void Label::PaintText(Painter& painter) {
  if (GetText().empty()) return;
  block_.Draw(painter.Cairo(), TextRect(), GetText(), MakeStyle(), painter.Fonts(), painter.WindowProps(), hotLink_);
}

void Label::OnMouseMove(Point p) {
  int link = block_.LinkAt(p);
  if (link != hotLink_) {
    hotLink_ = link;
    Invalidate();
  }
}

void Label::OnMouseLeave() {
  if (hotLink_ != -1) {
    hotLink_ = -1;
    Invalidate();
  }
}

void Label::OnMouseDown(Point p) { pressedLink_ = block_.LinkAt(p); }

void Label::OnMouseUp(Point p, bool inside) {
  int link = inside ? block_.LinkAt(p) : -1;
  // A link fires only when it is pressed and released on the same link inside the label; -1 stands
  // for no link.
  if (link >= 0 && link == pressedLink_) Notify("link", link);
  pressedLink_ = -1;
}

}  // namespace ui
