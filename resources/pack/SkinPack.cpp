// Build-time tool: packs the skin folder and any generated extra files into one ZIP.
//
//   brindle_skinpack OUTPUT.zip SKIN_DIR [MANIFEST]
//
// MANIFEST holds one "archive/path=/build/path" line per extra file (blank lines ignored).
// An extra file replaces a skin file of the same archive path. Entries are deflated,
// sorted by name and stamped with a fixed time, so the same input gives the same bytes
// and the executable only relinks when the skin really changed. The archive is written
// beside OUTPUT and renamed over it, so an interrupted build never leaves half an archive.
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr time_t kFixedTime = 315532800;  // 1980-01-01, the earliest time ZIP can hold

int Fail(const std::string& message) {
  std::fprintf(stderr, "brindle_skinpack: %s\n", message.c_str());
  return 1;
}

bool ReadManifest(const std::string& path, std::map<std::string, fs::path>* entries, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read manifest " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto eq = line.find('=');
    if (eq == 0 || eq == std::string::npos || eq + 1 == line.size()) {
      *error = "bad manifest line: " + line;
      return false;
    }
    (*entries)[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return true;
}

bool Error(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

bool WriteZip(const fs::path& partial, const std::map<std::string, fs::path>& entries, std::string* error) {
  int zerr = 0;
  zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!archive) return Error(error, "cannot create " + partial.string());
  for (const auto& [name, file] : entries) {
    if (!fs::is_regular_file(file)) {
      zip_discard(archive);
      return Error(error, "missing input " + file.string() + " for " + name);
    }
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
    zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      std::string message = zip_strerror(archive);
      zip_discard(archive);
      return Error(error, "cannot add " + name + ": " + message);
    }
    zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(archive, index, kFixedTime, 0);
  }
  if (zip_close(archive) != 0) {
    std::string message = zip_strerror(archive);
    zip_discard(archive);
    return Error(error, "cannot write " + partial.string() + ": " + message);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return Fail("usage: brindle_skinpack OUTPUT.zip SKIN_DIR [MANIFEST]");
  const fs::path output = argv[1];
  const fs::path skinDir = argv[2];

  std::map<std::string, fs::path> entries;  // archive path -> file on disk, sorted
  std::error_code ec;
  for (fs::recursive_directory_iterator it(skinDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    entries[fs::relative(it->path(), skinDir).generic_string()] = it->path();
  }
  if (ec) return Fail("cannot walk " + skinDir.string() + ": " + ec.message());
  std::string error;
  if (argc == 4 && !ReadManifest(argv[3], &entries, &error)) return Fail(error);

  const fs::path partial = output.string() + ".partial";
  fs::remove(partial, ec);
  if (entries.empty()) {
    // libzip writes no file for an archive without entries: write the bare end record.
    static const char kEmptyZip[22] = {'P', 'K', 5, 6};
    std::ofstream(partial, std::ios::binary).write(kEmptyZip, sizeof kEmptyZip);
  } else {
    std::string message;
    if (!WriteZip(partial, entries, &message)) return Fail(message);
  }
  fs::rename(partial, output, ec);
  if (ec) return Fail("cannot rename to " + output.string() + ": " + ec.message());
  return 0;
}
