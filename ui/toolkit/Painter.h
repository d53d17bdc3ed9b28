// Drawing onto a cairo context on behalf of controls: colours, borders, images from the
// window's image cache (source cells, nine-slice corners, mask colour) and text.
// Painter::Guard saves the cairo state and restores it when it leaves scope, so a control
// can clip and translate without leaking that into its siblings.
#pragma once

#include <string>

#include "ui/toolkit/Geometry.h"
#include "ui/toolkit/ImageSpec.h"

typedef struct _cairo cairo_t;

namespace ui {

class FontTable;
class ImageCache;
struct WindowProperties;

class Painter {
 public:
  Painter(cairo_t* cr, ImageCache& images, const FontTable& fonts, const WindowProperties& window);

  class Guard {
   public:
    explicit Guard(Painter& painter);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    cairo_t* cr_;
  };

  cairo_t* Cairo() const { return cr_; }
  ImageCache& Images() const { return images_; }
  const FontTable& Fonts() const { return fonts_; }
  const WindowProperties& WindowProps() const { return window_; }

  void ClipTo(const Rect& rect);
  void FillRect(const Rect& rect, Color color);
  void FillRoundRect(const Rect& rect, double radius, Color color);
  // Lines of the given widths drawn inside the rectangle's edges.
  void DrawBorder(const Rect& rect, const Edges& widths, Color color);
  // Draws an image into a control's rectangle; false (and nothing drawn) when the image
  // cannot be found or loaded.
  bool DrawImage(const ImageSpec& spec, const Rect& controlRect);

 private:
  cairo_t* cr_;
  ImageCache& images_;
  const FontTable& fonts_;
  const WindowProperties& window_;
};

void SetSourceColor(cairo_t* cr, Color color);

}  // namespace ui
