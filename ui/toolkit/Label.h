// One line of text, vertically centred, optionally in mark-up (`showhtml`). Links of the
// mark-up are hot under the mouse and raise "link" (wparam: link index) when clicked.
#pragma once

#include "ui/toolkit/Control.h"
#include "ui/toolkit/TextBlock.h"

namespace ui {

class Label : public Control {
 public:
  Label() : Control("Label") {}
  explicit Label(std::string kind) : Control(std::move(kind)) {}

  void SetEndEllipsis(bool on) { endEllipsis_ = on; }
  void SetMultiline(bool on) { multiline_ = on; NeedLayout(); }
  bool IsMultiline() const { return multiline_; }

  bool WantsMouse() const override { return showHtml_; }
  void OnMouseMove(Point p) override;
  void OnMouseLeave() override;
  void OnMouseDown(Point p) override;
  void OnMouseUp(Point p, bool inside) override;
  bool ShowsHandCursor(Point p) const override { return showHtml_ && block_.LinkAt(p) >= 0; }
  // Mark-up text takes clicks on its links only.
  bool TakesClickAt(Point p) const override { return ShowsHandCursor(p); }
  int HotLink() const { return hotLink_; }

 protected:
  void PaintText(Painter& painter) override;
  virtual TextStyle MakeStyle() const;
  virtual Color CurrentTextColor() const;
  Rect TextRect() const { return rect_.Deflated(inset_).Deflated(textPadding_); }

  TextBlock block_;
  bool endEllipsis_ = false;
  bool multiline_ = false;
  int hotLink_ = -1;
  int pressedLink_ = -1;
};

}  // namespace ui
