// The font table of a window: entries numbered by their position in the layout file, from 0.
// An entry's `id` attribute is not used for numbering (it always equals the position in
// the skin; where it does not, position wins and the mismatch is logged by the reader).
#pragma once

#include <string>
#include <vector>

namespace ui {

struct FontSpec {
  std::string face = "Tahoma";
  int sizePx = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

class FontTable {
 public:
  void Add(const FontSpec& font) { fonts_.push_back(font); }
  int Count() const { return static_cast<int>(fonts_.size()); }
  // Index -1, or one past the table, gives the toolkit's default font (Tahoma 12 px).
  const FontSpec& Get(int index) const;
  bool Has(int index) const { return index >= 0 && index < Count(); }

 private:
  std::vector<FontSpec> fonts_;
};

}  // namespace ui
