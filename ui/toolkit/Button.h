// A clickable control with a caption and one image per state (normal, hot, pushed,
// disabled). A press and release inside raises "click".
#pragma once

#include "ui/toolkit/Label.h"

namespace ui {

class Button : public Label {
 public:
  Button() : Button("Button") {}
  explicit Button(std::string kind) : Label(std::move(kind)) { align_ = TextAlign::Center; }

  bool SetNormalImage(const std::string& image) { return SetImage(&normalImage_, image); }
  bool SetHotImage(const std::string& image) { return SetImage(&hotImage_, image); }
  bool SetPushedImage(const std::string& image) { return SetImage(&pushedImage_, image); }
  bool SetDisabledImage(const std::string& image) { return SetImage(&disabledImage_, image); }
  void SetHotTextColor(Color c) { hotTextColor_ = c; }
  void SetPushedTextColor(Color c) { pushedTextColor_ = c; }

  bool IsHot() const { return hot_; }
  bool IsPushed() const { return pushed_; }

  bool WantsMouse() const override { return true; }
  bool TakesClickAt(Point) const override { return true; }
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseDown(Point p) override;
  void OnMouseUp(Point p, bool inside) override;
  bool ShowsHandCursor(Point) const override { return true; }
  void SetEnabled(bool enabled) override;
  // Keyboard focus (a dialog's Tab order) shows the button as hot.
  void OnFocus(bool focused) override;
  // What a completed click does: raise "click". Options and check boxes then change state.
  virtual void Activate();

 protected:
  static bool SetImage(ImageSpec* slot, const std::string& image);
  void PaintStatusImage(Painter& painter) override;
  Color CurrentTextColor() const override;

  ImageSpec normalImage_;
  ImageSpec hotImage_;
  ImageSpec pushedImage_;
  ImageSpec disabledImage_;
  Color hotTextColor_ = kNoColor;
  Color pushedTextColor_ = kNoColor;
  bool hot_ = false;
  bool pushed_ = false;
  bool keyFocus_ = false;
};

}  // namespace ui
