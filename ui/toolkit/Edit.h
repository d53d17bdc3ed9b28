// A single-line text entry: a click gives it the keyboard focus and puts the caret under
// the mouse; typed text goes in at the caret; Left, Right, Home, End, Backspace and Delete
// move and erase by whole characters. Raises "textchanged" after each change.
#pragma once

#include "ui/toolkit/Label.h"

namespace ui {

class Edit : public Label {
 public:
  Edit() : Label("Edit") { textPadding_ = {4, 3, 4, 3}; }

  void SetText(const std::string& text) override;
  size_t CaretPosition() const { return caret_; }
  bool HasFocus() const { return focused_; }
  void SetReadOnly(bool on) { readOnly_ = on; }

  bool WantsMouse() const override { return true; }
  bool TakesClickAt(Point) const override { return true; }
  bool WantsFocus() const override { return enabled_; }
  void OnMouseDown(Point p) override;
  void OnMouseUp(Point, bool) override {}
  void OnFocus(bool focused) override;
  void OnKey(int key) override;
  void OnTextInput(const std::string& utf8) override;
  bool ShowsHandCursor(Point) const override { return false; }

 protected:
  void PaintText(Painter& painter) override;

 private:
  size_t caret_ = 0;
  int scrollX_ = 0;
  bool focused_ = false;
  bool readOnly_ = false;
};

}  // namespace ui
