/*
 * Serves resource entries out of a SkinArchive and installs such a provider as the process-wide
 * resources through SetResources. The archive comes either from a copy of ZIP bytes or from the
 * one built into the executable.
 */
#include "ui/toolkit/ArchiveResourceProvider.h"

#include "log/Log.h"

namespace ui {

bool ArchiveResourceProvider::Read(const std::string& entryName, std::string* bytes) const {
  std::optional<std::string> content = archive_->Read(entryName);
  // A missing entry leaves *bytes as it was.
  if (!content) return false;
  *bytes = std::move(*content);
  return true;
}

bool RegisterResourceArchive(const void* data, size_t size) {
  std::string error;
  // The bytes are copied into a string before parsing, so the caller's buffer need not outlive the
  // call.
  auto archive = resources::SkinArchive::FromBytes(std::string(static_cast<const char*>(data), size), &error);
  if (!archive) {
    LOG(INFO) << " toolkit: the resource archive cannot be opened: " << error;
    return false;
  }
  // Only a successful open replaces the registered provider, so a failure keeps the previous one.
  SetResources(std::make_shared<ArchiveResourceProvider>(std::move(archive)));
  return true;
}

bool RegisterEmbeddedArchive() {
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  if (!archive) return false;
  // Borrows the embedded archive instead of owning it.
  SetResources(std::make_shared<ArchiveResourceProvider>(*archive));
  return true;
}

}  // namespace ui
