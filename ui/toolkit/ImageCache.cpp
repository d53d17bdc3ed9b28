/*
 * Resolves images by name for one window. Registered bitmaps come first. Otherwise the archive
 * entry is read and decoded once, and both hits and misses are cached by normalised name, so a bad
 * entry is read and logged only once.
 */
#include "ui/toolkit/ImageCache.h"

#include "log/Log.h"
#include "ui/toolkit/ResourceProvider.h"
#include "util/Strings.h"

namespace ui {

std::shared_ptr<Bitmap> ImageCache::Load(const std::string& entryName) {
  std::string key = NormalizeEntryName(entryName);
  auto it = loaded_.find(key);
  if (it != loaded_.end()) return it->second;
  // A name that failed before returns null without reading or logging again.
  if (missing_.count(key)) return nullptr;
  std::string bytes;
  std::shared_ptr<Bitmap> bitmap;
  if (Resources().Read(key, &bytes)) bitmap = Bitmap::Decode(bytes);
  if (!bitmap) {
    missing_.insert(key);
    LOG(INFO) << " toolkit: image not available: " << entryName;
    return nullptr;
  }
  loaded_[key] = bitmap;
  return bitmap;
}

void ImageCache::Register(const std::string& name, std::shared_ptr<Bitmap> bitmap) {
  if (bitmap) registered_[name] = std::move(bitmap);
}

std::shared_ptr<Bitmap> ImageCache::Get(const std::string& name) {
  auto it = registered_.find(name);
  // Registered names match exactly, without the normalisation Load applies.
  if (it != registered_.end()) return it->second;
  return Load(name);
}

std::shared_ptr<Bitmap> ImageCache::GetMasked(const std::string& name, Color mask) {
  // Masked copies are cached in the registered map under a key built from the colour's bytes and
  // the name, so each colour of an image is masked once. A null source or null mask result is not
  // cached.
  std::string key = "\x01mask:" + util::HexLower(reinterpret_cast<const uint8_t*>(&mask), sizeof mask) + ":" + name;
  auto it = registered_.find(key);
  if (it != registered_.end()) return it->second;
  auto source = Get(name);
  if (!source) return nullptr;
  auto masked = source->WithMask(mask);
  if (masked) registered_[key] = masked;
  return masked;
}

}  // namespace ui
