/*
 * Wraps a cairo ARGB32 image surface, whose pixels are premultiplied by alpha, sized in units
 * times a scale from 1 to 4. Decode and WithMask go through Create and then write pixels directly,
 * flushing before raw access and marking the surface dirty afterwards so cairo sees the change.
 * PixelAt undoes the premultiplication when reading, and the destructor releases the one surface
 * each Bitmap owns.
 */
#include "ui/toolkit/Bitmap.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace ui {

Bitmap::Bitmap(cairo_surface_t* surface, int width, int height, int scale)
    : surface_(surface), width_(width), height_(height), scale_(scale) {}

Bitmap::~Bitmap() { cairo_surface_destroy(surface_); }

std::shared_ptr<Bitmap> Bitmap::Create(int width, int height, int scale) {
  if (scale < 1 || scale > 4) return nullptr;
  // The 16384 limit counts device pixels, so at scale 4 a picture can be at most 4096 units
  // across.
  if (width <= 0 || height <= 0 || width * scale > 16384 || height * scale > 16384) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_set_device_scale(s, scale, scale);
  return std::shared_ptr<Bitmap>(new Bitmap(s, width, height, scale));
}

std::shared_ptr<Bitmap> Bitmap::Decode(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  // Close runs even when the write failed, and both must succeed before the pixbuf is read.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::shared_ptr<Bitmap> out;
  if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
      gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
    int w = gdk_pixbuf_get_width(pixbuf);
    int h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    // Decoded pictures use scale 1, so units and pixels coincide here.
    out = Create(w, h);
    if (out && (channels == 3 || channels == 4)) {
      cairo_surface_flush(out->surface_);
      unsigned char* dst = cairo_image_surface_get_data(out->surface_);
      int dstStride = cairo_image_surface_get_stride(out->surface_);
      for (int y = 0; y < h; ++y) {
        const guchar* s = pixels + static_cast<size_t>(y) * rowstride;
        uint32_t* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
        for (int x = 0; x < w; ++x, s += channels) {
          uint32_t a = channels == 4 ? s[3] : 255;
          // Cairo stores colour premultiplied by alpha: a source pixel with r 200, g 100, b 0 and
          // alpha 128 is stored as r 100, g 50, b 0.
          uint32_t r = s[0] * a / 255, g = s[1] * a / 255, b = s[2] * a / 255;
          d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
      }
      cairo_surface_mark_dirty(out->surface_);
    } else {
      // A pixbuf with any other channel count, or a failed Create, gives null.
      out.reset();
    }
  }
  g_object_unref(loader);
  return out;
}

std::shared_ptr<Bitmap> Bitmap::WithMask(Color mask) const {
  auto copy = Create(width_, height_, scale_);
  if (!copy) return nullptr;
  cairo_surface_flush(surface_);
  const unsigned char* src = cairo_image_surface_get_data(surface_);
  unsigned char* dst = cairo_image_surface_get_data(copy->surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  const int pixelWidth = width_ * scale_, pixelHeight = height_ * scale_;
  // Both surfaces have the same size and format, so their strides match and one block copy takes
  // every row.
  std::memcpy(dst, src, static_cast<size_t>(stride) * pixelHeight);
  for (int y = 0; y < pixelHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
    for (int x = 0; x < pixelWidth; ++x) {
      // Only fully opaque pixels are compared; at alpha 255 the premultiplied value equals the
      // plain colour, so the RGB bits can be matched against the mask directly.
      if ((row[x] >> 24) == 0xFF && (row[x] & 0xFFFFFF) == (mask & 0xFFFFFF)) row[x] = 0;
    }
  }
  cairo_surface_mark_dirty(copy->surface_);
  return copy;
}

Color Bitmap::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // A unit reads the top-left device pixel of its scale x scale block.
  uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * scale_ * stride)[x * scale_];
  uint32_t a = p >> 24;
  if (a == 0) return 0;
  // Integer division undoes the premultiplication: a stored r of 100 at alpha 128 reads back as
  // 199, one below the decoded 200.
  uint32_t r = ((p >> 16) & 0xFF) * 255 / a, g = ((p >> 8) & 0xFF) * 255 / a, b = (p & 0xFF) * 255 / a;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

bool Bitmap::WritePng(const std::string& path) const {
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace ui
