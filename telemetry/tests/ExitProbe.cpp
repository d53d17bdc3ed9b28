// A process that reports like the installer does and then ends the way it does: the process
// instance, reports from several threads, WaitThreadForExit, return from main (teardown at
// exit). Arguments: threads, reports per thread, work folder.
#include <curl/curl.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "telemetry/SingleUserLog.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const int threads = std::atoi(argv[1]), each = std::atoi(argv[2]);
  curl_global_init(CURL_GLOBAL_ALL);
  telemetry::CSingleUserLog& log = telemetry::CSingleUserLog::GetInstance();
  log.SetContext(1000, false, 1, "", "Brindle", "", argv[3]);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&log, t, each] {
      for (int i = 0; i < each; ++i) {
        const std::string label = std::to_string(t) + "-" + std::to_string(i);
        log.AddEvent("Other", "DownloadTime", label.c_str(), false);
        log.AddUserLog_funnelPair(false, false, "Download", "SliceDownloading", "n", label);
      }
    });
  for (auto& worker : workers) worker.join();
  log.WaitThreadForExit();
  curl_global_cleanup();
  return 0;
}
