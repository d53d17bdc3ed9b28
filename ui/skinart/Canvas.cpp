/*
 * Draws skin art into an in-memory ARGB32 image through cairo, then saves it as PNG or as a 24-bit
 * BMP. The constructor creates the surface and a context kept for the canvas's lifetime; every
 * drawing call builds a path and sets the colour on that one context. Colours are Argb values
 * packed as 0xAARRGGBB. WriteBmp flattens the premultiplied pixels over a matte colour, as the
 * format has no alpha.
 */
#include "ui/skinart/Canvas.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace skinart {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::Color(Argb c) {
  // E.g. 0x80FF0000 gives red 1.0, green and blue 0, alpha 128/255, about 0.5.
  cairo_set_source_rgba(cr_, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0);
}

void Canvas::Fill(Argb c) {
  Color(c);
  cairo_paint(cr_);
}

void Canvas::RoundRect(double x, double y, double w, double h, double r) {
  // The radius is capped at half the shorter side, e.g. w 10, h 6, r 5 gives r 3.
  r = std::fmin(r, std::fmin(w, h) / 2);
  // A new sub-path, so the first arc does not draw a line from the current point.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr_, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr_, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr_, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr_);
}

void Canvas::FillRoundRect(double x, double y, double w, double h, double r, Argb c) {
  RoundRect(x, y, w, h, r);
  Color(c);
  cairo_fill(cr_);
}

void Canvas::FrameRoundRect(double x, double y, double w, double h, double r, Argb c) {
  // Inset by half a pixel so the one-pixel line lies on pixel centres inside the rect.
  RoundRect(x + 0.5, y + 0.5, w - 1, h - 1, r);
  Color(c);
  cairo_set_line_width(cr_, 1);
  cairo_stroke(cr_);
}

void Canvas::Line(double x0, double y0, double x1, double y1, double width, Argb c) {
  Color(c);
  cairo_set_line_width(cr_, width);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

void Canvas::Circle(double cx, double cy, double r, Argb c) {
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
  Color(c);
  cairo_fill(cr_);
}

// Fills the current path, so the caller builds one first, e.g. with RoundRect; from runs at (x0,
// y0) and to at (x1, y1).
void Canvas::FillGradient(double x0, double y0, double x1, double y1, Argb from, Argb to) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (auto [at, v] : {std::pair<double, Argb>{0, from}, {1, to}}) {
    cairo_pattern_add_color_stop_rgba(p, at, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                                      (v & 0xFF) / 255.0, ((v >> 24) & 0xFF) / 255.0);
  }
  cairo_set_source(cr_, p);
  cairo_fill(cr_);
  cairo_pattern_destroy(p);
}

void Canvas::CenteredText(const std::string& text, double cx, double cy, double px, bool bold, Argb c) {
  PangoLayout* layout = pango_cairo_create_layout(cr_);
  PangoFontDescription* font = pango_font_description_from_string(bold ? "Liberation Sans Bold" : "Liberation Sans");
  // Absolute size, so px is pixels rather than points.
  pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  Color(c);
  // Centres the ink box (the drawn glyphs), not the logical box, so the visible text sits on (cx,
  // cy).
  cairo_move_to(cr_, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
  pango_cairo_show_layout(cr_, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

bool Canvas::WritePng(const std::string& path) {
  cairo_surface_flush(surface_);
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool Canvas::WriteBmp(const std::string& path, Argb matte) {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // BMP rows are padded to 4 bytes: width 5 gives 15 bytes, rounded to 16.
  int rowBytes = (width_ * 3 + 3) & ~3;
  uint32_t imageSize = static_cast<uint32_t>(rowBytes * height_);
  // 54 bytes of header: 14 of file header and 40 of info header.
  std::vector<unsigned char> file(54 + imageSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width_));
  // A positive height marks a bottom-up image, so the loop writes the first row of the surface
  // last.
  put32(22, static_cast<uint32_t>(height_));
  // One plane at 26 and 24 bits per pixel at 28; no compression.
  file[26] = 1;
  file[28] = 24;
  put32(34, imageSize);
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    unsigned char* out = &file[54 + static_cast<size_t>(height_ - 1 - y) * rowBytes];
    for (int x = 0; x < width_; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      uint32_t m = matte;
      // Premultiplied over the matte colour.
      uint32_t r = ((p >> 16) & 0xFF) + ((m >> 16) & 0xFF) * (255 - a) / 255;
      uint32_t g = ((p >> 8) & 0xFF) + ((m >> 8) & 0xFF) * (255 - a) / 255;
      uint32_t b = (p & 0xFF) + (m & 0xFF) * (255 - a) / 255;
      // The format stores blue, green, red.
      out[x * 3] = static_cast<unsigned char>(b);
      out[x * 3 + 1] = static_cast<unsigned char>(g);
      out[x * 3 + 2] = static_cast<unsigned char>(r);
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // False when the file cannot be opened, written in full or closed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace skinart
