// libFuzzer target: any bytes opened as a skin archive, every entry read back. A damaged
// archive may be refused or give errors; it must never crash, hang or allocate without bound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "resources/SkinArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto archive = resources::SkinArchive::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
  if (!archive) return 0;
  for (const std::string& name : archive->EntryNames()) {
    if (!archive->Contains(name)) std::abort();
    auto content = archive->Read(resources::SkinArchive::NormalizeName(name));
    if (content && content->size() > resources::SkinArchive::kMaxEntrySize) std::abort();
  }
  return 0;
}
