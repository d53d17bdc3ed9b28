/*
 * Puts the five roles of an installer run on one server and returns the two a test sets up, the
 * configuration server and the package host; the package host goes last because its GET route
 * matches every path.
 */
#include "tools/testserver/InstallerParties.h"

#include <memory>

#include "tools/testserver/CollectorRoles.h"

namespace testserver {

InstallerParties AddInstallerParties(TestServer& server) {
  auto& config = server.AddRole(std::make_unique<ConfigServerRole>());
  server.AddRole(std::make_unique<CollectorRole>());
  server.AddRole(std::make_unique<Ga4Role>());
  server.AddRole(std::make_unique<AlertServiceRole>());
  auto& packages = server.AddRole(std::make_unique<PackageHostRole>());
  return {config, packages};
}

}  // namespace testserver
