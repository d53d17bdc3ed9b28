// A 32-bit ARGB picture the toolkit draws from and into (cairo image surface underneath).
// Decodes PNG and BMP bytes; a colour can be turned transparent (the `mask` of an image).
#pragma once

#include <memory>
#include <string>

#include "ui/toolkit/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Bitmap {
 public:
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // A transparent picture; null for sizes that are not positive or too large. With a scale
  // above 1 it holds scale x scale pixels per unit and cairo draws into it in units, so text
  // and lines come out sharp on a high-density display; sizes and PixelAt stay in units.
  static std::shared_ptr<Bitmap> Create(int width, int height, int scale = 1);
  // Null when the bytes are not a picture gdk-pixbuf can decode.
  static std::shared_ptr<Bitmap> Decode(const std::string& bytes);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Scale() const { return scale_; }
  cairo_surface_t* Surface() const { return surface_; }
  // A copy in which every pixel of exactly this colour (alpha ignored) is transparent.
  std::shared_ptr<Bitmap> WithMask(Color mask) const;
  // 0xAARRGGBB of one pixel (not premultiplied) at a point in units; 0 outside the picture.
  Color PixelAt(int x, int y) const;
  // Every pixel (scale x the size in units).
  bool WritePng(const std::string& path) const;

 private:
  Bitmap(cairo_surface_t* surface, int width, int height, int scale);
  cairo_surface_t* surface_;
  int width_;
  int height_;
  int scale_;
};

}  // namespace ui
