// A button with a selected state. Options of one `group` in a window select exclusively.
// A click raises "click" first and changes the state after, so a click handler reads the
// state from before the click; a change raises "selectchanged".
#pragma once

#include "ui/toolkit/Button.h"

namespace ui {

class Option : public Button {
 public:
  Option() : Option("Option") {}
  explicit Option(std::string kind) : Button(std::move(kind)) {}

  const std::string& Group() const { return group_; }
  void SetGroup(const std::string& group) { group_ = group; }
  bool IsSelected() const { return selected_; }
  // Selecting an option of a group deselects the others of its group and raises
  // "selectchanged" even when it was already selected (a re-selection restarts what the
  // window ties to it, e.g. the carousel period). Outside a group only a change notifies.
  virtual void Selected(bool selected, bool notify = true);
  // Layout attribute: the initial state, without notification.
  void SetInitiallySelected(bool selected) { selected_ = selected; }

  bool SetSelectedImage(const std::string& image) { return SetImage(&selectedImage_, image); }
  void SetSelectedTextColor(Color c) { selectedTextColor_ = c; }
  void Activate() override;

 protected:
  void PaintStatusImage(Painter& painter) override;
  Color CurrentTextColor() const override;

  std::string group_;
  bool selected_ = false;
  ImageSpec selectedImage_;
  Color selectedTextColor_ = kNoColor;
};

}  // namespace ui
