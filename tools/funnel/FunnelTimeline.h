// One installer run as the collectors received it, read back from the run file the test
// server's FunnelJournal wrote: each delivered funnel envelope and GA4 hit in order of arrival,
// with its time since the run's first event, its step, its label and the flow error it
// reports. Events the collectors refused are counted, not shown: the installer sends them again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace funnel {

struct TimelineRow {
  int64_t sinceStartMs = 0;
  std::string kind;       // "funnel" or "ga4"
  std::string step;       // "Downloading / DownStart (1)", "CorePublicModule / Close [Installing]", "Download / 2.DownStart"
  std::string label;      // the event's label ("null" left out) and the pairs of an extended event
  std::string flowError;  // "DL016" when the event reports one, else empty
};

struct Timeline {
  std::string file;
  std::string session;    // the installer process's session id, from its first funnel envelope
  int64_t startMs = 0;    // arrival of the first event, ms since 1970
  std::vector<TimelineRow> rows;
  int undelivered = 0;    // answered with an error: sent again, so not shown
  int unreadable = 0;     // lines that are not a journal entry (a server killed mid-line)
};

// False when the file cannot be read or holds no entry at all.
bool ReadTimeline(const std::string& runFile, Timeline* timeline);
// The run files of a journal folder, oldest run first; empty when there are none.
std::vector<std::string> RunFiles(const std::string& folder);
// The table a person reads: a heading line, then one line per row.
std::string FormatTimeline(const Timeline& timeline);

}  // namespace funnel
