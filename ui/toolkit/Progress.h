// A horizontal bar: the track is the background (`bkimage`, `bkcolor`), the fill
// (`foreimage`) covers the share of the width that value has between min and max.
#pragma once

#include "ui/toolkit/Label.h"

namespace ui {

class Progress : public Label {
 public:
  Progress() : Label("Progress") {}

  int GetValue() const { return value_; }
  // Clamped into [min, max].
  void SetValue(int value);
  int GetMinValue() const { return min_; }
  int GetMaxValue() const { return max_; }
  void SetMinValue(int v) { min_ = v; SetValue(value_); }
  void SetMaxValue(int v) { max_ = v; SetValue(value_); }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool SetForeImage(const std::string& image);
  // The part of the control the fill covers at the current value.
  Rect FillRect() const;

 protected:
  void PaintStatusImage(Painter& painter) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  bool horizontal_ = true;
  ImageSpec foreImage_;
};

}  // namespace ui
