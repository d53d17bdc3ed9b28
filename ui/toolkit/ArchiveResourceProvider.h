// The skin archive as the toolkit's resource provider, and the registration of an archive
// as the resources of all windows.
#pragma once

#include <cstddef>
#include <memory>

#include "resources/SkinArchive.h"
#include "ui/toolkit/ResourceProvider.h"

namespace ui {

class ArchiveResourceProvider : public ResourceProvider {
 public:
  // The archive must outlive the provider (the embedded one lives for the whole process).
  explicit ArchiveResourceProvider(const resources::SkinArchive& archive) : archive_(&archive) {}
  // Takes the archive over.
  explicit ArchiveResourceProvider(std::unique_ptr<resources::SkinArchive> archive)
      : owned_(std::move(archive)), archive_(owned_.get()) {}
  bool Read(const std::string& entryName, std::string* bytes) const override;

 private:
  std::unique_ptr<resources::SkinArchive> owned_;
  const resources::SkinArchive* archive_;
};

// Registers a ZIP archive held in memory (copied) as the resources of all windows; false,
// and nothing registered, when the bytes are not a readable ZIP.
bool RegisterResourceArchive(const void* data, size_t size);
// The same for the archive built into the executable.
bool RegisterEmbeddedArchive();

}  // namespace ui
