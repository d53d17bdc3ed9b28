/*
 * Returns a table entry by position, or one shared default FontSpec.
 */
#include "ui/toolkit/FontTable.h"

namespace ui {

const FontSpec& FontTable::Get(int index) const {
  static const FontSpec kDefault;
  if (!Has(index)) return kDefault;
  return fonts_[static_cast<size_t>(index)];
}

}  // namespace ui
