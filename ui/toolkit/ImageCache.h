// The images of one window: archive images loaded by entry name on first use, and bitmaps
// the window's code registers under a name of its own (which then shadow archive entries of
// the same name). Used on the UI thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "ui/toolkit/Bitmap.h"

namespace ui {

class ImageCache {
 public:
  // Loads an archive image by entry name (case and separator tolerant). Null when the entry
  // is missing or not a picture; the miss is logged once per name.
  std::shared_ptr<Bitmap> Load(const std::string& entryName);
  void Register(const std::string& name, std::shared_ptr<Bitmap> bitmap);
  // A registered bitmap of that name, else the archive image; null when neither exists.
  std::shared_ptr<Bitmap> Get(const std::string& name);
  bool IsRegistered(const std::string& name) const { return registered_.count(name) > 0; }
  // The image with a mask colour applied (cached per colour).
  std::shared_ptr<Bitmap> GetMasked(const std::string& name, Color mask);

 private:
  std::map<std::string, std::shared_ptr<Bitmap>> registered_;
  std::map<std::string, std::shared_ptr<Bitmap>> loaded_;  // by normalised entry name
  std::set<std::string> missing_;
};

}  // namespace ui
