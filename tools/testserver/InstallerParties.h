// Every outside party one installer run talks to, on one test server: the configuration
// server, the collectors (funnel, GA4, alert service) and the package host. Tests that
// need more (a log upload) add their role beside these.
#pragma once

#include "tools/testserver/ConfigServerRole.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace testserver {

struct InstallerParties {
  ConfigServerRole& config;
  PackageHostRole& packages;
};

InstallerParties AddInstallerParties(TestServer& server);

}  // namespace testserver
