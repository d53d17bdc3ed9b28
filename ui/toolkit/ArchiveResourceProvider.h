// The skin archive as the toolkit's resource provider.
#pragma once

#include "resources/SkinArchive.h"
#include "ui/toolkit/ResourceProvider.h"

namespace ui {

class ArchiveResourceProvider : public ResourceProvider {
 public:
  // The archive must outlive the provider (the embedded one lives for the whole process).
  explicit ArchiveResourceProvider(const resources::SkinArchive& archive) : archive_(archive) {}
  bool Read(const std::string& entryName, std::string* bytes) const override {
    std::optional<std::string> content = archive_.Read(entryName);
    if (!content) return false;
    *bytes = std::move(*content);
    return true;
  }

 private:
  const resources::SkinArchive& archive_;
};

}  // namespace ui
