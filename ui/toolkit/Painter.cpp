/*
 * Implements the Painter drawing calls on cairo, with colours packed as alpha, red, green and blue
 * bytes in one 32-bit value. Fills skip fully transparent colours and empty rectangles, and
 * DrawBorder builds a border from four fills. DrawImage loads the bitmap through the image cache
 * and hands each piece to Blit, which copies a source rectangle scaled onto a destination
 * rectangle.
 */
#include "ui/toolkit/Painter.h"

#include <cairo.h>

#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/RoundedRect.h"

namespace ui {

// Bits 24–31 are alpha, 16–23 red, 8–15 green and 0–7 blue, each scaled to 0..1. For example,
// 0x80FF0000 is red at about half opacity.
void SetSourceColor(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0);
}

Painter::Painter(cairo_t* cr, ImageCache& images, const FontTable& fonts, const WindowProperties& window)
    : cr_(cr), images_(images), fonts_(fonts), window_(window) {}

Painter::Guard::Guard(Painter& painter) : cr_(painter.cr_) { cairo_save(cr_); }
Painter::Guard::~Guard() { cairo_restore(cr_); }

void Painter::ClipTo(const Rect& rect) {
  cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_clip(cr_);
}

void Painter::FillRect(const Rect& rect, Color color) {
  if ((color >> 24) == 0 || rect.IsEmpty()) return;
  SetSourceColor(cr_, color);
  cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr_);
}

void Painter::FillRoundRect(const Rect& rect, double r, Color color) {
  if ((color >> 24) == 0 || rect.IsEmpty()) return;
  AddRoundedRectPath(cr_, rect.left, rect.top, rect.Width(), rect.Height(), r);
  SetSourceColor(cr_, color);
  cairo_fill(cr_);
}

void Painter::DrawBorder(const Rect& rect, const Edges& w, Color color) {
  // The left and right strips take the full height, and the top and bottom strips only the span
  // between them. No pixel is painted twice, so a translucent colour does not darken at the
  // corners.
  FillRect({rect.left, rect.top, rect.left + w.left, rect.bottom}, color);
  FillRect({rect.right - w.right, rect.top, rect.right, rect.bottom}, color);
  FillRect({rect.left + w.left, rect.top, rect.right - w.right, rect.top + w.top}, color);
  FillRect({rect.left + w.left, rect.bottom - w.bottom, rect.right - w.right, rect.bottom}, color);
}

namespace {

// Draws the part `src` of the surface stretched onto `dst`. The part is cut out as a surface
// of its own, so stretching never blends in pixels from beyond its edges (a nine-slice
// corner stays its own colour up to its last pixel).
void Blit(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, double dx, double dy,
          double dw, double dh) {
  // Slices with no width or height, such as zero-size corners, draw nothing.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  cairo_scale(cr, dw / sw, dh / sh);
  cairo_set_source_surface(cr, part, 0, 0);
  // Exact pixel copies where nothing is scaled keep 1-px lines crisp.
  bool exact = dw == sw && dh == sh;
  cairo_pattern_set_filter(cairo_get_source(cr), exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  // Padding repeats the edge pixels beyond the part, so bilinear sampling at its border does not
  // fade towards transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(part);
}

}  // namespace

bool Painter::DrawImage(const ImageSpec& spec, const Rect& controlRect) {
  if (spec.IsEmpty()) return false;
  std::shared_ptr<Bitmap> bitmap = spec.mask ? images_.GetMasked(spec.file, *spec.mask) : images_.Get(spec.file);
  if (!bitmap) return false;
  // A missing source means the whole bitmap; a source that lies partly outside the bitmap is cut
  // to it.
  Rect src = spec.source.value_or(Rect{0, 0, bitmap->Width(), bitmap->Height()});
  src = src.Intersect({0, 0, bitmap->Width(), bitmap->Height()});
  if (src.IsEmpty()) return false;
  Rect dst = controlRect;
  // A dest rectangle is given relative to the control's top-left corner.
  if (spec.dest) dst = spec.dest->Offset(controlRect.left, controlRect.top);
  if (dst.IsEmpty()) return false;

  const Edges& c = spec.corner;
  cairo_surface_t* s = bitmap->Surface();
  if (c.IsZero()) {
    Blit(cr_, s, src.left, src.top, src.Width(), src.Height(), dst.left, dst.top, dst.Width(), dst.Height());
    return true;
  }
  // Nine slices: corners keep their size, edges stretch along one axis, the middle along both.
  int sxs[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
  int sys[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
  int dxs[4] = {dst.left, dst.left + c.left, dst.right - c.right, dst.right};
  int dys[4] = {dst.top, dst.top + c.top, dst.bottom - c.bottom, dst.bottom};
  // Example: a 30-px wide source with 5-px corners drawn 100 px wide gives source columns 0, 5,
  // 25, 30 and destination columns 0, 5, 95, 100 from dst.left. The 20-px middle stretches to 90
  // px while each corner stays 5 px.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      Blit(cr_, s, sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row], dxs[col], dys[row],
           dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]);
    }
  }
  return true;
}

}  // namespace ui
