// One piece of text laid out with pango in a rectangle: plain or mark-up, single line or
// wrapping, aligned, with the window's fonts. Remembers where it was last drawn so a point
// can be mapped back to a link of the mark-up.
#pragma once

#include <string>

#include "ui/toolkit/Geometry.h"
#include "ui/toolkit/Markup.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace ui {

class FontTable;
struct FontSpec;
struct WindowProperties;

struct TextStyle {
  int font = -1;
  Color color = 0xFF000000;
  TextAlign align = TextAlign::Left;
  bool verticalCenter = false;
  bool singleLine = false;
  bool markup = false;
  bool endEllipsis = false;
  bool underline = false;
};

class TextBlock {
 public:
  TextBlock();
  ~TextBlock();
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  void Draw(cairo_t* cr, const Rect& rect, const std::string& text, const TextStyle& style,
            const FontTable& fonts, const WindowProperties& window, int hotLink);
  // Size the text needs at the given width (no wrap limit when width <= 0); with
  // `unknownGlyphs`, also how many characters no installed font could draw.
  static Size Measure(const std::string& text, const TextStyle& style, const FontTable& fonts, int width,
                      int* unknownGlyphs = nullptr);
  // Index of the mark-up link under the point (window coordinates) where it was last drawn;
  // -1 when none.
  int LinkAt(Point p) const;
  int LinkCount() const { return static_cast<int>(parsed_.links.size()); }
  // Pixel x of a byte offset of the plain text, where it was last drawn (for the caret).
  int XOfIndex(size_t index) const;
  // Byte offset of the plain text nearest to the point where it was last drawn.
  size_t IndexAt(Point p) const;

 private:
  void Build(cairo_t* cr, const Rect& rect, const std::string& text, const TextStyle& style,
             const FontTable& fonts, const WindowProperties& window, int hotLink);

  PangoLayout* layout_ = nullptr;
  MarkupText parsed_;
  Point origin_;
};

}  // namespace ui
