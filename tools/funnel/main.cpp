// brindle-funnel: one installer run as the test server's collectors received it.
//
//   brindle-funnel [--kind funnel|ga4] PATH   the time line of a run file, or of a funnel
//                                             folder's newest run (one kind of event only)
//   brindle-funnel --list DIR                 the runs of a funnel folder, oldest first
//
// A funnel folder is what `brindle-testserver --funnel-dir DIR` writes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/funnel/FunnelTimeline.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: brindle-funnel [--kind funnel|ga4] RUN_FILE|FUNNEL_DIR   time line of a run (a folder: its newest run)\n"
               "       brindle-funnel --list FUNNEL_DIR                          the runs of a folder, oldest first\n");
  return 2;
}

int List(const std::string& folder) {
  const auto files = funnel::RunFiles(folder);
  if (files.empty()) {
    std::fprintf(stderr, "brindle-funnel: no runs in %s\n", folder.c_str());
    return 1;
  }
  for (const std::string& file : files) {
    funnel::Timeline timeline;
    funnel::ReadTimeline(file, &timeline);
    std::printf("%s  %zu events  session %s\n", file.c_str(), timeline.rows.size(),
                timeline.session.empty() ? "-" : timeline.session.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--list") return List(argv[2]);
  std::string kind;
  if (argc == 4 && std::string(argv[1]) == "--kind") {
    kind = argv[2];
    if (kind != "funnel" && kind != "ga4") return Usage();
    argv += 2;
    argc -= 2;
  }
  if (argc != 2 || argv[1][0] == '-') return Usage();
  std::string file = argv[1];
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    const auto files = funnel::RunFiles(file);
    if (files.empty()) {
      std::fprintf(stderr, "brindle-funnel: no runs in %s\n", file.c_str());
      return 1;
    }
    file = files.back();
  }
  funnel::Timeline timeline;
  if (!funnel::ReadTimeline(file, &timeline)) {
    std::fprintf(stderr, "brindle-funnel: %s is not a run file of the test server\n", file.c_str());
    return 1;
  }
  if (!kind.empty()) {
    auto& rows = timeline.rows;
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const funnel::TimelineRow& row) { return row.kind != kind; }),
               rows.end());
  }
  std::fputs(funnel::FormatTimeline(timeline).c_str(), stdout);
  return 0;
}
