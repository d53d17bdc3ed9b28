#include "tools/testserver/RoleCatalog.h"

#include "tools/testserver/ConfigServerRole.h"
#include "tools/testserver/PackageHostRole.h"

namespace testserver {

const std::vector<RoleEntry>& RoleCatalog() {
  static const std::vector<RoleEntry> catalog = {
      {PackageHostRole::kName, "setup packages: ranged GETs, HEAD probes, redirects, CDN headers, faults",
       [] { return std::make_unique<PackageHostRole>(); }},
      {ConfigServerRole::kName, "configuration server: /queryDownloader answers, garbage, stalls",
       [] { return std::make_unique<ConfigServerRole>(); }},
  };
  return catalog;
}

}  // namespace testserver
