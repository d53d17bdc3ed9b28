#include "telemetry/weblog/Exports.h"

#include <atomic>
#include <new>
#include <string>
#include <thread>

#include "telemetry/weblog/WebLog.h"

using telemetry::weblog::WebLog;

namespace {
std::atomic<int32_t> g_nsisArgs[4];
}

extern "C" WebLog* CreateExportObj() { return new (std::nothrow) WebLog(); }

extern "C" void DestroyExportObj(WebLog* object) { delete object; }

extern "C" int NSISLog(int32_t a, int32_t b, int32_t c, int32_t d) {
  g_nsisArgs[0] = a;
  g_nsisArgs[1] = b;
  g_nsisArgs[2] = c;
  g_nsisArgs[3] = d;
  WebLog* log = CreateExportObj();
  if (!log) return 0;
  std::thread([log] {
    std::string userId, userGuid;
    for (int attempt = 0; attempt < 3 && userId.empty() && userGuid.empty(); ++attempt)
      log->QueryUser(&userId, &userGuid);
    if (!userId.empty() || !userGuid.empty())
      log->UsageReport(g_nsisArgs[0], 1, "", g_nsisArgs[1], g_nsisArgs[2], g_nsisArgs[3], "", "", 0, 0);
    DestroyExportObj(log);
  }).detach();
  return 0;
}
