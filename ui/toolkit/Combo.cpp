/*
 * Holds the items and the selected index, and drives the drop list. OnMouseDown opens the list and
 * hands it to the window as a popup; the window then routes moves, clicks and wheel turns to the
 * Drop methods, and PaintDrop draws the list. All drop geometry comes from DropRect and the scroll
 * offset, with hidden items skipped when stacking, so hit testing and painting agree. CloseDrop
 * gives the popup back to the window.
 */
#include "ui/toolkit/Combo.h"

#include <algorithm>

#include "ui/toolkit/Painter.h"
#include "ui/toolkit/Window.h"

namespace ui {

namespace {
constexpr int kDefaultItemHeight = 24;
int ItemHeight(const ListLabelElement& item) {
  // Items without a fixed height take 24 units.
  return item.FixedHeight() > 0 ? item.FixedHeight() : kDefaultItemHeight;
}
}  // namespace

Combo::Combo() : Label("Combo") { textPadding_ = {4, 1, 1, 1}; }

void Combo::AttachTo(Window* window, Control* parent) {
  Control::AttachTo(window, parent);
  // Items are re-attached so they share the combo's window.
  for (auto& item : items_) item->AttachTo(window, this);
}

void Combo::AddItem(std::unique_ptr<ListLabelElement> item) {
  item->AttachTo(window_, this);
  bool select = item->InitiallySelected();
  items_.push_back(std::move(item));
  // When several items are flagged as initially selected, the last one added wins.
  if (select) selected_ = GetCount() - 1;
}

ListLabelElement* Combo::GetItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

bool Combo::SelectItem(int index, bool notify) {
  if (index < 0 || index >= GetCount()) return false;
  selected_ = index;
  Invalidate();
  // The notification goes out after the selection and the repaint, so a handler reads the new
  // index.
  if (notify) Notify("itemselect", index);
  return true;
}

std::string Combo::GetText() const {
  const ListLabelElement* item = GetItemAt(selected_);
  return item ? item->GetText() : std::string();
}

Control* Combo::FindByName(const std::string& name) {
  if (name_ == name) return this;
  for (auto& item : items_) {
    // Only the combo and its direct items are searched.
    if (item->Name() == name) return item.get();
  }
  return nullptr;
}

bool Combo::SetImageSlot(ImageSpec* slot, const std::string& image) {
  ImageSpec spec;
  if (!image.empty() && !ParseImageSpec(image, &spec)) return false;
  *slot = spec;
  return true;
}

void Combo::OnMouseDown(Point) {
  if (!window_) return;
  // A second click on the combo while the list is open closes it.
  if (dropped_) {
    CloseDrop();
    return;
  }
  dropped_ = true;
  dropHot_ = selected_;
  // Bring the selected item into view.
  int y = 0;
  for (int i = 0; i < GetCount() && i < selected_; ++i) {
    if (items_[static_cast<size_t>(i)]->IsVisible()) y += ItemHeight(*items_[static_cast<size_t>(i)]);
  }
  int view = DropRect().Height() - 2;
  // Centres the selected item in the view. With 24-unit items and index 10, y is 240; a 150-high
  // box gives a view of 148, so the scroll is 166, clamped to the excess of content over view.
  dropScroll_ = std::clamp(y - view / 2, 0, std::max(0, DropContentHeight() - view));
  window_->OpenPopup(this);
}

void Combo::CloseDrop() {
  if (!dropped_) return;
  dropped_ = false;
  dropHot_ = -1;
  if (window_) window_->ClosePopup(this);
}

int Combo::DropContentHeight() const {
  int total = 0;
  for (auto& item : items_) {
    if (item->IsVisible()) total += ItemHeight(*item);
  }
  return total;
}

Rect Combo::DropRect() const {
  int width = dropBoxSize_.width > 0 ? dropBoxSize_.width : rect_.Width();
  // The height is the box height (150 when unset) or the content plus the 2-px frame, whichever is
  // smaller.
  int height = std::min(dropBoxSize_.height > 0 ? dropBoxSize_.height : 150, DropContentHeight() + 2);
  Rect below = Rect::FromSize(rect_.left, rect_.bottom, width, height);
  if (!window_) return below;
  int windowHeight = window_->ClientSize().height;
  // Opens below the combo unless that overflows the window bottom while there is room above.
  if (below.bottom <= windowHeight || rect_.top - height < 0) return below;
  return Rect::FromSize(rect_.left, rect_.top - height, width, height);
}

Rect Combo::DropItemRect(int index) const {
  Rect box = DropRect().Deflated({1, 1, 1, 1});
  int y = box.top - dropScroll_;
  for (int i = 0; i < GetCount(); ++i) {
    const ListLabelElement& item = *items_[static_cast<size_t>(i)];
    if (!item.IsVisible()) continue;
    Rect r{box.left, y, box.right, y + ItemHeight(item)};
    // Partly scrolled items are clipped to the inner box, so hits never land on the frame.
    if (i == index) return r.Intersect(box);
    y = r.bottom;
  }
  return {};
}

int Combo::DropItemAt(Point p) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (DropItemRect(i).Contains(p)) return i;
  }
  return -1;
}

void Combo::DropMouseMove(Point p) {
  int hot = DropItemAt(p);
  if (hot != dropHot_) {
    dropHot_ = hot;
    Invalidate();
  }
}

void Combo::DropClick(Point p) {
  int index = DropItemAt(p);
  // A click on empty space or on a disabled item leaves the list open.
  if (index < 0 || !items_[static_cast<size_t>(index)]->IsEnabled()) return;
  // The list closes before selecting, so the "itemselect" handler sees it closed.
  CloseDrop();
  SelectItem(index, true);
}

void Combo::DropWheel(int deltaY) {
  int view = DropRect().Height() - 2;
  dropScroll_ = std::clamp(dropScroll_ + deltaY, 0, std::max(0, DropContentHeight() - view));
  Invalidate();
}

void Combo::PaintStatusImage(Painter& painter) {
  const ImageSpec* image = &normalImage_;
  if (dropped_ && !pushedImage_.IsEmpty()) image = &pushedImage_;
  else if (hot_ && !hotImage_.IsEmpty()) image = &hotImage_;
  if (!painter.DrawImage(*image, rect_)) painter.DrawImage(normalImage_, rect_);
}

void Combo::PaintText(Painter& painter) {
  const ListLabelElement* item = GetItemAt(selected_);
  if (!item) return;
  TextStyle style = MakeStyle();
  style.color = enabled_ ? colors_.text : colors_.disabledText;
  if (textColor_ != 0xFF000000) style.color = textColor_;
  style.markup = false;
  Rect textRect = rect_.Deflated(textPadding_);
  textRect.right -= 24;  // the arrow of the combo image
  block_.Draw(painter.Cairo(), textRect, item->GetText(), style, painter.Fonts(), painter.WindowProps(), -1);
}

void Combo::PaintDrop(Painter& painter) {
  if (!dropped_) return;
  Rect box = DropRect();
  Painter::Guard guard(painter);
  // A soft shadow, the white box and a 1-px frame.
  painter.FillRect(box.Offset(2, 2), 0x22000000);
  painter.FillRect(box, 0xFFFFFFFF);
  painter.DrawBorder(box, {1, 1, 1, 1}, 0xFFD5D5D5);
  painter.ClipTo(box.Deflated({1, 1, 1, 1}));
  TextBlock block;
  for (int i = 0; i < GetCount(); ++i) {
    const ListLabelElement& item = *items_[static_cast<size_t>(i)];
    Rect r = DropItemRect(i);
    if (r.IsEmpty()) continue;
    Color bk = kNoColor, fg = colors_.text;
    if (!item.IsEnabled()) {
      bk = colors_.disabledBk;
      fg = colors_.disabledText;
    } else if (i == dropHot_) {
      bk = colors_.hotBk;
      fg = colors_.hotText;
    } else if (i == selected_) {
      bk = colors_.selectedBk;
      fg = colors_.selectedText;
    }
    painter.FillRect(r, bk);
    TextStyle style;
    style.font = item.Font() >= 0 ? item.Font() : font_;
    style.color = fg;
    style.verticalCenter = true;
    style.singleLine = true;
    style.endEllipsis = true;
    block.Draw(painter.Cairo(), r.Deflated({6, 0, 6, 0}), item.GetText(), style, painter.Fonts(),
               painter.WindowProps(), -1);
  }
  int content = DropContentHeight();
  int view = box.Height() - 2;
  if (content > view) {
    Rect track{box.right - 7, box.top + 1, box.right - 1, box.bottom - 1};
    // The thumb is proportional to the visible share but at least 20 units: a view of 148 over
    // content of 480 gives 45.
    int thumb = std::max(20, view * view / content);
    // The scroll offset, as a fraction of the scroll range, is mapped onto the track length left
    // free by the thumb.
    int top = track.top + (view - thumb) * dropScroll_ / std::max(1, content - view);
    painter.FillRoundRect({track.left, top + 2, track.right - 1, top + thumb - 2}, 2.5, 0xFFC4C4C4);
  }
}

}  // namespace ui
