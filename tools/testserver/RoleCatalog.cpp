/*
 * Lists every role the test server can build by name, each with a one-line summary and a factory
 * that returns a new role on every call.
 */
#include "tools/testserver/RoleCatalog.h"

#include "tools/testserver/CollectorRoles.h"
#include "tools/testserver/ConfigServerRole.h"
#include "tools/testserver/PackageHostRole.h"

namespace testserver {

const std::vector<RoleEntry>& RoleCatalog() {
  // Built once on the first call as a function-local static, so later calls get the same vector in
  // the same order, which the last entry's position relies on.
  static const std::vector<RoleEntry> catalog = {
      {CollectorRole::kName, "analytics collector: POST /collect and /collector, 200",
       [] { return std::make_unique<CollectorRole>(); }},
      {Ga4Role::kName, "GA4 endpoint: POST /g/collect, 204", [] { return std::make_unique<Ga4Role>(); }},
      {AlertServiceRole::kName, "alert service: POST /api/exception/send, 200",
       [] { return std::make_unique<AlertServiceRole>(); }},
      {LogUploadRole::kName, "log upload: multipart POST /v1/productLogUpload, keeps the ZIP, 200",
       [] { return std::make_unique<LogUploadRole>(); }},
      {ConfigServerRole::kName, "configuration server: /queryDownloader answers, garbage, stalls",
       [] { return std::make_unique<ConfigServerRole>(); }},
      // Last: its GET route matches every path, and the first matching route wins.
      {PackageHostRole::kName, "setup packages: ranged GETs, HEAD probes, redirects, CDN headers, faults",
       [] { return std::make_unique<PackageHostRole>(); }},
  };
  return catalog;
}

}  // namespace testserver
