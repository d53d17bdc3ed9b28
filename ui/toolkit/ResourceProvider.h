// Where windows read their layout files, images and language files from. Entry names are
// compared without regard to letter case and with "\" and "/" as the same separator, so the
// skin's "skin\btn_Start_now.png" finds skin/btn_start_now.png.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// "skin\\Btn.PNG" -> "skin/btn.png": lower case, "/" separators, no leading "./" or "/",
// no empty segments.
std::string NormalizeEntryName(const std::string& name);

class ResourceProvider {
 public:
  virtual ~ResourceProvider() = default;
  // False when the entry does not exist or cannot be read.
  virtual bool Read(const std::string& entryName, std::string* bytes) const = 0;
};

// Entries are the files below a folder (the skin folder of the source tree, for development
// and tests). The listing is taken once, at construction.
class FolderResourceProvider : public ResourceProvider {
 public:
  explicit FolderResourceProvider(const std::string& folder);
  bool Read(const std::string& entryName, std::string* bytes) const override;
  size_t EntryCount() const { return files_.size(); }

 private:
  std::map<std::string, std::string> files_;  // normalised name -> path on disk
};

// Entries held in memory (tests, fuzzing, generated content).
class MemoryResourceProvider : public ResourceProvider {
 public:
  void Add(const std::string& entryName, std::string bytes);
  bool Read(const std::string& entryName, std::string* bytes) const override;

 private:
  std::map<std::string, std::string> entries_;
};

// The process-wide archive of all windows. Set once at start-up, before any window exists;
// the provider must outlive every window. Without one, every read fails.
void SetResources(std::shared_ptr<const ResourceProvider> provider);
const ResourceProvider& Resources();

}  // namespace ui
