/*
 * Maps entry names to bytes, either from a folder or from memory, with both keyed by
 * NormalizeEntryName. The process-wide provider is held in a function-local slot.
 */
#include "ui/toolkit/ResourceProvider.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/Strings.h"

namespace ui {

// Example: "./Skin\Btn.PNG" lowers to "./skin\btn.png", then splits on '/' into "." and
// "skin\btn.png", then on '\' into "skin" and "btn.png". "." and empty parts are dropped, giving
// "skin/btn.png"; ".." is kept as a segment.
std::string NormalizeEntryName(const std::string& name) {
  std::string lowered = util::ToLowerAscii(name);
  std::string out;
  for (const std::string& segment : util::Split(lowered, '/')) {
    for (const std::string& part : util::Split(segment, '\\')) {
      if (part.empty() || part == ".") continue;
      if (!out.empty()) out += '/';
      out += part;
    }
  }
  return out;
}

FolderResourceProvider::FolderResourceProvider(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec), end;
  // Any iteration error ends the listing silently, keeping what was found so far. Files whose
  // names differ only in letter case map to one entry, and the one visited later wins.
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string relative = fs::relative(it->path(), folder, ec).generic_string();
    if (ec) continue;
    files_[NormalizeEntryName(relative)] = it->path().string();
  }
}

bool FolderResourceProvider::Read(const std::string& entryName, std::string* bytes) const {
  auto it = files_.find(NormalizeEntryName(entryName));
  if (it == files_.end()) return false;
  std::ifstream in(it->second, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  *bytes = buffer.str();
  return true;
}

// Adding a name that normalises to an existing entry replaces that entry's bytes.
void MemoryResourceProvider::Add(const std::string& entryName, std::string bytes) {
  entries_[NormalizeEntryName(entryName)] = std::move(bytes);
}

bool MemoryResourceProvider::Read(const std::string& entryName, std::string* bytes) const {
  auto it = entries_.find(NormalizeEntryName(entryName));
  if (it == entries_.end()) return false;
  *bytes = it->second;
  return true;
}

namespace {
std::shared_ptr<const ResourceProvider>& Slot() {
  static std::shared_ptr<const ResourceProvider> provider;
  return provider;
}
class NoResources : public ResourceProvider {
 public:
  bool Read(const std::string&, std::string*) const override { return false; }
};
}  // namespace

void SetResources(std::shared_ptr<const ResourceProvider> provider) { Slot() = std::move(provider); }

const ResourceProvider& Resources() {
  static NoResources none;
  const auto& p = Slot();
  // The returned reference stays valid only while the provider stays set; replacing it through
  // SetResources can release the old one.
  return p ? *p : none;
}

}  // namespace ui
