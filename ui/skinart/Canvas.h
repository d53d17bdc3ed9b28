// Small drawing helpers for the skin's image generator: a cairo image of a given size,
// flat fills, rounded rectangles, 1-px lines on pixel centres, centred glyph text, and
// PNG / BMP output.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace skinart {

// 0xAARRGGBB, as the layouts write colours.
using Argb = uint32_t;

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Color(Argb c);
  void Fill(Argb c);
  void RoundRect(double x, double y, double w, double h, double r);
  void FillRoundRect(double x, double y, double w, double h, double r, Argb c);
  // A 1-px frame whose lines sit exactly on pixel rows and columns.
  void FrameRoundRect(double x, double y, double w, double h, double r, Argb c);
  void Line(double x0, double y0, double x1, double y1, double width, Argb c);
  void Circle(double cx, double cy, double r, Argb c);
  // Fills the current path with a linear gradient from (x0, y0) to (x1, y1).
  void FillGradient(double x0, double y0, double x1, double y1, Argb from, Argb to);
  // Text centred on a point, in a bold or regular sans face of `px` pixels.
  void CenteredText(const std::string& text, double cx, double cy, double px, bool bold, Argb c);

  bool WritePng(const std::string& path);
  // 24-bit BMP (the scroll-bar image); transparent pixels become `matte`.
  bool WriteBmp(const std::string& path, Argb matte);

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace skinart
