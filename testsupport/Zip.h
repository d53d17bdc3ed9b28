// ZIP bytes made with libzip the way the build packs the skin, for tests that need an
// archive of their own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <zip.h>

namespace testsupport {

// Packs (name, content) pairs in order; a name ending in "/" becomes a folder entry.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries,
                    zip_int32_t method = ZIP_CM_DEFLATE);

}  // namespace testsupport
