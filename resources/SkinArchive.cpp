/*
 * Implements SkinArchive over libzip. Open wraps the bytes, owned or static, in a read-only zip
 * source, then walks the directory once to fill index_, from normalised name to entry number, and
 * names_, the stored names in order, leaving folder entries out. Contains and Read find entries
 * through NormalizeName and index_; Read holds the mutex around every libzip call, refuses
 * declared sizes over kMaxEntrySize, reads the whole entry and then asks for one byte more.
 * Embedded opens the linked-in bytes once per process, and the destructor releases the handle with
 * zip_discard.
 */
#include "resources/SkinArchive.h"

#include <zip.h>

#include "util/Strings.h"

// Provided by the assembler stub the build generates around the packed skin (SkinBlob.S.in).
extern "C" const unsigned char brindle_skin_zip_begin[];
extern "C" const unsigned char brindle_skin_zip_end[];

namespace resources {

namespace {

// Writes the message only when the caller passed somewhere to put it.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// Example: "\Skin\Btn.PNG" becomes "/skin/btn.png", then the leading slash is cut, giving
// "skin/btn.png"; a name made only of separators gives an empty string, and bytes outside A to Z
// are left as they are.
std::string SkinArchive::NormalizeName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '\\') c = '/';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  size_t start = out.find_first_not_of('/');
  return start == std::string::npos ? std::string() : out.substr(start);
}

// A non-empty owned buffer replaces the given view, so bytes_ points into owned_; the object
// cannot be copied and lives behind a unique_ptr, so that view stays valid.
SkinArchive::SkinArchive(std::string owned, std::string_view bytes) : owned_(std::move(owned)), bytes_(bytes) {
  if (!owned_.empty()) bytes_ = owned_;
}

SkinArchive::~SkinArchive() {
  if (zip_) zip_discard(zip_);
}

std::unique_ptr<SkinArchive> SkinArchive::FromBytes(std::string bytes, std::string* error) {
  return Open(std::move(bytes), {}, error);
}

std::unique_ptr<SkinArchive> SkinArchive::Open(std::string owned, std::string_view bytes, std::string* error) {
  // The object is built first so that bytes_ has its final address before libzip is handed a
  // pointer to it.
  std::unique_ptr<SkinArchive> archive(new SkinArchive(std::move(owned), bytes));
  // libzip takes zero bytes for an archive without entries; here it means nothing was embedded.
  if (archive->bytes_.empty()) {
    Fail(error, "no archive bytes");
    return nullptr;
  }
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 tells libzip not to free the buffer, which belongs to owned_ or to static storage.
  zip_source_t* source = zip_source_buffer_create(archive->bytes_.data(), archive->bytes_.size(), 0, &zerr);
  if (source) {
    archive->zip_ = zip_open_from_source(source, ZIP_RDONLY, &zerr);
    // After a successful open the archive owns the source; only a failed open leaves it to be
    // freed here.
    if (!archive->zip_) zip_source_free(source);
  }
  if (!archive->zip_) {
    Fail(error, std::string("not a readable zip archive: ") + zip_error_strerror(&zerr));
    zip_error_fini(&zerr);
    return nullptr;
  }
  zip_error_fini(&zerr);

  zip_int64_t count = zip_get_num_entries(archive->zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive->zip_, static_cast<zip_uint64_t>(i), 0);
    if (!raw) continue;
    std::string name = raw;
    if (name.empty() || name.back() == '/' || name.back() == '\\') continue;  // folder entries
    archive->names_.push_back(name);
    // emplace leaves an existing key untouched, so a later duplicate stays in names_ but never in
    // index_.
    archive->index_.emplace(NormalizeName(name), static_cast<uint64_t>(i));  // first one wins
  }
  return archive;
}

bool SkinArchive::Contains(std::string_view name) const { return index_.count(NormalizeName(name)) != 0; }

std::vector<std::string> SkinArchive::EntryNames() const { return names_; }

std::optional<std::string> SkinArchive::Read(std::string_view name, std::string* error) const {
  // index_ is not changed after Open, so it is searched before taking the lock; only libzip calls
  // need the mutex.
  auto found = index_.find(NormalizeName(name));
  if (found == index_.end()) {
    Fail(error, "no entry " + std::string(name));
    return std::nullopt;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  // A size libzip cannot state counts as a failed stat, because the buffer below is sized from it.
  if (zip_stat_index(zip_, found->second, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    Fail(error, "cannot stat " + std::string(name));
    return std::nullopt;
  }
  // Example: an entry declaring 65 MiB is over kMaxEntrySize (64 << 20 = 67108864 bytes) and is
  // refused before any allocation.
  if (stat.size > kMaxEntrySize) {
    Fail(error, util::Format("entry %s declares %llu bytes", std::string(name).c_str(),
                             static_cast<unsigned long long>(stat.size)));
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen_index(zip_, found->second, 0);
  if (!file) {
    Fail(error, std::string("cannot open ") + std::string(name) + ": " + zip_strerror(zip_));
    return std::nullopt;
  }
  std::string content(static_cast<size_t>(stat.size), '\0');
  size_t filled = 0;
  bool ok = true;
  // zip_fread may return fewer bytes than asked, so it loops; a 0 before the declared size is
  // reached, or -1, means damage.
  while (filled < content.size()) {
    zip_int64_t n = zip_fread(file, content.data() + filled, content.size() - filled);
    if (n <= 0) {
      ok = false;
      break;
    }
    filled += static_cast<size_t>(n);
  }
  // One more read must report the end: that is where libzip checks the CRC.
  char probe;
  if (ok && zip_fread(file, &probe, 1) != 0) ok = false;
  // The message is read before zip_fclose, which frees the file together with its error state.
  std::string message = ok ? "" : std::string("damaged entry ") + std::string(name) + ": " + zip_file_strerror(file);
  zip_fclose(file);
  if (!ok) {
    Fail(error, message);
    return std::nullopt;
  }
  return content;
}

// The packed archive lies between the two symbols, so their distance is its length; zero length
// makes Open refuse it.
std::string_view SkinArchive::EmbeddedBytes() {
  return std::string_view(reinterpret_cast<const char*>(brindle_skin_zip_begin),
                          static_cast<size_t>(brindle_skin_zip_end - brindle_skin_zip_begin));
}

const SkinArchive* SkinArchive::Embedded() {
  // A function-local static is set up once even when first calls overlap; a failed open stays
  // nullptr for the whole process.
  static const std::unique_ptr<SkinArchive> embedded = Open({}, EmbeddedBytes(), nullptr);
  return embedded.get();
}

}  // namespace resources
