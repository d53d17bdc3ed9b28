/*
 * Writes the entries with libzip into a fresh a.zip inside the sandbox and returns that archive's
 * bytes. Folder names get a directory entry and other names get a file compressed with `method`; a
 * failing step is reported as a test expectation, not an abort.
 */
#include "testsupport/Zip.h"

#include <gtest/gtest.h>

#include "testsupport/Sandbox.h"

namespace testsupport {

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries, zip_int32_t method) {
  std::string path = MakeTempDir("zip") + "/a.zip";
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const auto& [name, content] : entries) {
    zip_int64_t index;
    if (!name.empty() && name.back() == '/') {
      index = zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The buffer is not copied or freed by libzip, so `entries` must outlive zip_close.
      zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
      index = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
      zip_set_file_compression(z, index, method, 0);
    }
    EXPECT_GE(index, 0) << name;
  }
  EXPECT_EQ(zip_close(z), 0);
  return ReadFile(path);
}

}  // namespace testsupport
