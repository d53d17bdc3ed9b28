// Read-only scrolling rich text: its text is always mark-up, wraps at the control's width
// and scrolls with the wheel when it is taller than the control.
#pragma once

#include "ui/toolkit/Label.h"

namespace ui {

class RichEdit : public Label {
 public:
  RichEdit() : Label("RichEdit") {
    multiline_ = true;
    showHtml_ = true;
  }
  void SetVScrollBar(bool on) { vscroll_ = on; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  void SetAutoVScroll(bool on) { autoVScroll_ = on; }
  void SetRich(bool on) { rich_ = on; }
  bool IsReadOnly() const { return readOnly_; }
  int ScrollY() const { return scrollY_; }

  bool WantsMouse() const override { return true; }
  bool TakesClickAt(Point) const override { return true; }
  bool OnWheel(int deltaY) override;

 protected:
  void PaintText(Painter& painter) override;

 private:
  bool vscroll_ = false;
  bool readOnly_ = true;
  bool autoVScroll_ = false;
  bool rich_ = true;
  int scrollY_ = 0;
  int contentHeight_ = 0;
};

}  // namespace ui
