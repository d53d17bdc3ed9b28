// What the collectors receive, kept on disk as it arrives: one file per installer run in a
// folder, one JSON line per funnel envelope or GA4 hit. Each line is written through to the
// file before the answer goes out, so a server that is killed loses nothing it answered.
//
// A line:
//   {"arrived_ms":1718000000123,"arrived":"2024-06-10 08:13:20.123","kind":"funnel",
//    "path":"/collect","status":200,"delivered":true,"envelope":{...the posted envelope...}}
//   {"arrived_ms":...,"kind":"ga4","path":"/g/collect","status":204,"delivered":true,
//    "query":"v=2&cid=..","params":{"v":"2","cid":"..","ep.qz_category":"Download",...}}
// "delivered" is what the installer makes of the answer (funnel 200, GA4 204 only); it sends
// an undelivered event again. A body that is not JSON is kept as text in "body" instead of
// "envelope".
//
// Which run an event belongs to: a funnel envelope names its process by "common.session_id";
// GA4 hits carry no such id, so they join the run being written, and the hit "CrashRate" /
// "Start" (the first report of a window) opens a new run when the current one already had its
// own. A run that has not yet seen a session adopts the first one that arrives. Run files are
// named "run-<local date>-<time>-<n>.jsonl", so their names sort in the order runs began.
#pragma once

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

namespace testserver {

class FunnelJournal {
 public:
  static constexpr int kFunnelDelivered = 200;
  static constexpr int kGa4Delivered = 204;

  explicit FunnelJournal(std::string folder);

  // Makes the folder when missing. False (with a line on stderr) when it cannot be made.
  bool Open();
  const std::string& folder() const { return folder_; }

  void RecordFunnel(const std::string& path, const std::string& body, int status);
  void RecordGa4(const std::string& path, const std::string& query, const std::multimap<std::string, std::string>& params,
                 int status);

  // The run files written so far, in the order the runs began.
  std::vector<std::string> RunFiles() const;

 private:
  struct Run {
    std::string file;
    std::string session;
    bool sawWindowStart = false;
    std::ofstream out;
  };
  Run& NewRun();
  Run& CurrentRun();
  void Write(Run& run, Json::Value line);

  const std::string folder_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Run>> runs_;
  Run* current_ = nullptr;
  std::map<std::string, Run*> bySession_;
};

}  // namespace testserver
