// A drop-down list of ListLabelElement items. The closed combo shows the selected item's
// text; a click opens the drop list (drawn by the window above every other control, below
// the combo when it fits, else above it); picking an item selects it and raises
// "itemselect". Selecting from code raises nothing unless asked to.
#pragma once

#include <memory>
#include <vector>

#include "ui/toolkit/Label.h"
#include "ui/toolkit/ListLabelElement.h"

namespace ui {

struct ComboItemColors {
  Color text = 0xFF000000;
  Color selectedText = 0xFF000000;
  Color selectedBk = 0xFFE8F6EF;
  Color hotText = 0xFF000000;
  Color hotBk = 0xFFF2F2F2;
  Color disabledText = 0xFFA7A6AA;
  Color disabledBk = kNoColor;
};

class Combo : public Label {
 public:
  Combo();

  void AddItem(std::unique_ptr<ListLabelElement> item);
  int GetCount() const { return static_cast<int>(items_.size()); }
  ListLabelElement* GetItemAt(int index) const;
  int GetCurSel() const { return selected_; }
  // False (nothing changes) for an index out of range. Never takes the keyboard focus.
  bool SelectItem(int index, bool notify = false);
  std::string GetText() const override;

  void SetDropBoxSize(Size size) { dropBoxSize_ = size; }
  Size DropBoxSize() const { return dropBoxSize_; }
  ComboItemColors& ItemColors() { return colors_; }
  bool SetNormalImage(const std::string& image) { return SetImageSlot(&normalImage_, image); }
  bool SetHotImage(const std::string& image) { return SetImageSlot(&hotImage_, image); }
  bool SetPushedImage(const std::string& image) { return SetImageSlot(&pushedImage_, image); }

  Control* FindByName(const std::string& name) override;
  bool WantsMouse() const override { return true; }
  bool TakesClickAt(Point) const override { return true; }
  void OnMouseEnter() override { hot_ = true; Invalidate(); }
  void OnMouseLeave() override { hot_ = false; Invalidate(); }
  void OnMouseDown(Point p) override;
  bool ShowsHandCursor(Point) const override { return true; }

  // The drop list, while open.
  bool IsDropped() const { return dropped_; }
  void CloseDrop();
  Rect DropRect() const;
  // Window rectangle of a visible item in the open list (empty when scrolled out or hidden).
  Rect DropItemRect(int index) const;
  int DropItemAt(Point p) const;
  void DropMouseMove(Point p);
  void DropClick(Point p);
  void DropWheel(int deltaY);
  void PaintDrop(Painter& painter);

 protected:
  void PaintStatusImage(Painter& painter) override;
  void PaintText(Painter& painter) override;
  void AttachTo(Window* window, Control* parent) override;

 private:
  static bool SetImageSlot(ImageSpec* slot, const std::string& image);
  int DropContentHeight() const;

  std::vector<std::unique_ptr<ListLabelElement>> items_;
  int selected_ = -1;
  Size dropBoxSize_{0, 150};
  ComboItemColors colors_;
  ImageSpec normalImage_;
  ImageSpec hotImage_;
  ImageSpec pushedImage_;
  bool hot_ = false;
  bool dropped_ = false;
  int dropHot_ = -1;
  int dropScroll_ = 0;
};

}  // namespace ui
