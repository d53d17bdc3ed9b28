// The skin archive: one ZIP holding every layout, image, language file and the product
// configuration. The build packs skin/ (plus files other targets generate, see
// CMakeLists.txt) and links the bytes into every executable that uses this class.
//
// Entry names are looked up without regard to ASCII letter case and with "\" and "/" as the
// same separator, as the skin's own files spell them ("skin\btn_Start_now.png" finds
// skin/btn_start_now.png). When two entries normalise to the same name the first one in the
// archive's directory wins.
//
// An archive is safe to read from several threads at once (reads are serialised inside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct zip zip_t;

namespace resources {

class SkinArchive {
 public:
  // Opens a ZIP held in memory; the archive keeps its own copy of the bytes.
  // nullptr when the bytes are not a readable ZIP; *error (optional) says why.
  static std::unique_ptr<SkinArchive> FromBytes(std::string bytes, std::string* error = nullptr);

  // The archive built into this executable, opened once for the whole process.
  // nullptr when the build embedded nothing readable (start-up then runs with empty facts).
  static const SkinArchive* Embedded();
  // The raw embedded bytes, for a toolkit that registers the archive itself.
  static std::string_view EmbeddedBytes();

  ~SkinArchive();
  SkinArchive(const SkinArchive&) = delete;
  SkinArchive& operator=(const SkinArchive&) = delete;

  bool Contains(std::string_view name) const;
  // The entry's whole content; nullopt when there is no such entry or it cannot be read
  // (damaged data, CRC mismatch, larger than kMaxEntrySize). *error (optional) says why.
  std::optional<std::string> Read(std::string_view name, std::string* error = nullptr) const;
  // Entry names as stored, in archive order (folders left out).
  std::vector<std::string> EntryNames() const;
  // The bytes this archive was opened from.
  std::string_view Bytes() const { return bytes_; }

  // The form names are compared in: "\" becomes "/", ASCII upper case becomes lower case,
  // leading separators are dropped.
  static std::string NormalizeName(std::string_view name);

  // No entry of a skin comes near this; a larger declared size is treated as damage rather
  // than allocated.
  static constexpr uint64_t kMaxEntrySize = 64ull << 20;

 private:
  SkinArchive(std::string owned, std::string_view bytes);
  static std::unique_ptr<SkinArchive> Open(std::string owned, std::string_view bytes, std::string* error);

  std::string owned_;       // empty for the embedded archive, whose bytes are static
  std::string_view bytes_;  // what libzip reads
  zip_t* zip_ = nullptr;
  std::unordered_map<std::string, uint64_t> index_;  // normalised name -> entry index
  std::vector<std::string> names_;
  mutable std::mutex mutex_;  // libzip handles are not safe for concurrent reads
};

}  // namespace resources
