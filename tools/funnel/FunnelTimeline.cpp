/*
 * Reads a FunnelJournal run file, one JSON object per line, into a Timeline and prints it as a
 * fixed-width table. ReadTimeline keeps only lines with an integral arrived_ms and a string kind
 * and takes the first such line's arrival as the start. It takes the session from the first funnel
 * envelope, counts undelivered lines and turns each delivered one into a row through FunnelRow or
 * Ga4Row. RunFiles orders a folder's run-*.jsonl files by that start time, and FormatTimeline
 * sizes its columns from the rows it is given.
 */
#include "tools/funnel/FunnelTimeline.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace funnel {

namespace fs = std::filesystem;

namespace {

// A line counts as an entry only if it is an object with an integral "arrived_ms" and a string
// "kind"; anything else is unreadable.
bool ParseLine(const std::string& text, Json::Value* line) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), line, &errors) && line->isObject() &&
         (*line)["arrived_ms"].isIntegral() && (*line)["kind"].isString();
}

// A member as text, whatever its type: a journal may hold anything a client posted.
std::string Text(const Json::Value& object, const char* key) {
  // A non-object or a missing member gives ""; arrays and objects come back as compact JSON, for
  // example "[1,2]".
  if (!object.isObject()) return "";
  const Json::Value& value = object[key];
  if (value.isNull()) return "";
  if (value.isString() || value.isNumeric() || value.isBool()) return value.asString();
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// For example, "DL016" matches, while "DL16", "dl016" and "DL01a" do not.
bool IsFlowErrorCode(const std::string& text) {
  return text.size() == 5 && text.compare(0, 2, "DL") == 0 &&
         std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Joins with ", " and skips empty pieces, so no stray separators appear.
void Append(std::string* to, const std::string& text) {
  if (text.empty()) return;
  if (!to->empty()) *to += ", ";
  *to += text;
}

TimelineRow FunnelRow(const Json::Value& line) {
  TimelineRow row;
  row.kind = "funnel";
  const Json::Value& envelope = line["envelope"];
  // A funnel line without an envelope object holding an "actions" object shows its raw "body" as
  // the label.
  if (!envelope.isObject() || !envelope["actions"].isObject()) {
    row.step = "(not an envelope)";
    row.label = Text(line, "body");
    return row;
  }
  const Json::Value& actions = envelope["actions"];
  const std::string category = Text(actions, "event_category");
  const std::string action = Text(actions, "event_action");
  const std::string coreFunction = Text(actions, "core_func_name");
  if (Text(actions, "event_type") == "CoreFuncEvent") {
    // For example, core_func_name Downloading, event_action DownStart and func_step 1 give
    // "Downloading / DownStart (1)".
    row.step = coreFunction + " / " + action + " (" + Text(actions, "func_step") + ")";
    if (coreFunction == "FlowError" && IsFlowErrorCode(action)) row.flowError = action;
  } else {
    row.step = category + " / " + action;
    // For example, category CorePublicModule, action Close and core function Installing give
    // "CorePublicModule / Close [Installing]"; an empty or "null" core function adds no brackets.
    if (!coreFunction.empty() && coreFunction != "null") row.step += " [" + coreFunction + "]";
  }
  const std::string label = Text(actions, "event_label");
  if (label != "null") Append(&row.label, label);
  // Members other than event_*, core_func_name and func_step are added as key=value pairs in the
  // order getMemberNames gives.
  for (const std::string& key : actions.getMemberNames()) {
    if (key.rfind("event_", 0) == 0 || key == "core_func_name" || key == "func_step") continue;
    Append(&row.label, key + "=" + Text(actions, key.c_str()));
    // Being set after the FlowError check, MainErrorType wins. For example, FlowError/DL016 with
    // MainErrorType=DL020 reports DL020.
    if (key == "MainErrorType") row.flowError = Text(actions, key.c_str());
  }
  return row;
}

TimelineRow Ga4Row(const Json::Value& line) {
  TimelineRow row;
  row.kind = "ga4";
  const Json::Value& params = line["params"];
  const std::string category = Text(params, "ep.qz_category");
  const std::string action = Text(params, "ep.qz_action");
  row.step = category + " / " + action;
  row.label = Text(params, "ep.qz_label");
  // For GA4 hits, the whole label becomes the flow error, with no check of its form.
  if (category == "Other" && action == "FlowError") row.flowError = row.label;
  return row;
}

// For example, 1234 ms gives "+1.234" and 61005 ms gives "+61.005".
std::string Seconds(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "+%lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return text;
}

// Pads only and never truncates, so longer text pushes the following columns right.
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

bool ReadTimeline(const std::string& runFile, Timeline* timeline) {
  std::ifstream in(runFile, std::ios::binary);
  if (!in) return false;
  *timeline = Timeline();
  timeline->file = runFile;
  bool started = false;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty()) continue;
    Json::Value parsed;
    if (!ParseLine(text, &parsed)) {
      ++timeline->unreadable;
      continue;
    }
    const Json::Value& line = parsed;
    const int64_t arrived = line["arrived_ms"].asInt64();
    // The start is the first readable entry, even if that entry turns out to be undelivered.
    if (!started) {
      timeline->startMs = arrived;
      started = true;
    }
    const bool funnelEvent = line["kind"].asString() == "funnel";
    // The session is taken before the delivered check, so a refused first envelope still supplies
    // it.
    if (funnelEvent && timeline->session.empty() && line["envelope"].isObject())
      timeline->session = Text(line["envelope"]["common"], "session_id");
    // Only a boolean true counts; a missing or non-boolean "delivered" is counted as undelivered.
    if (!(line["delivered"].isBool() && line["delivered"].asBool())) {
      ++timeline->undelivered;
      continue;
    }
    TimelineRow row = funnelEvent ? FunnelRow(line) : Ga4Row(line);
    row.sinceStartMs = arrived - timeline->startMs;
    timeline->rows.push_back(std::move(row));
  }
  // A file with only blank or unreadable lines returns false, even though the counts are filled.
  return started;
}

std::vector<std::string> RunFiles(const std::string& folder) {
  std::vector<std::pair<int64_t, std::string>> runs;
  std::error_code ec;
  // The error_code form makes a missing folder give an empty list. Each file is read fully just to
  // learn its start, and files without entries are dropped.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("run-", 0) != 0 || entry.path().extension() != ".jsonl") continue;
    Timeline timeline;
    if (ReadTimeline(entry.path().string(), &timeline)) runs.emplace_back(timeline.startMs, entry.path().string());
  }
  // Pairs sort by start time first; equal starts fall back to path order.
  std::sort(runs.begin(), runs.end());
  std::vector<std::string> files;
  for (auto& run : runs) files.push_back(std::move(run.second));
  return files;
}

std::string FormatTimeline(const Timeline& timeline) {
  // The minimum widths equal the heading words "step" and "label". Label width stops growing at
  // 40, but labels are not cut, so longer ones shift the flow-error column.
  size_t stepWidth = 4, labelWidth = 5;
  for (const TimelineRow& row : timeline.rows) {
    stepWidth = std::max(stepWidth, row.step.size());
    labelWidth = std::max(labelWidth, std::min<size_t>(row.label.size(), 40));
  }
  std::ostringstream out;
  const int64_t lastMs = timeline.rows.empty() ? 0 : timeline.rows.back().sinceStartMs;
  out << fs::path(timeline.file).filename().string() << ": " << timeline.rows.size() << " events over "
      << Seconds(lastMs).substr(1) << " s";
  if (!timeline.session.empty()) out << ", session " << timeline.session;
  if (timeline.undelivered) out << ", " << timeline.undelivered << " refused and sent again";
  if (timeline.unreadable) out << ", " << timeline.unreadable << " unreadable lines";
  out << "\n";
  std::string heading = Padded("time", 11) + Padded("kind", 8) + Padded("step", stepWidth + 2) +
                        Padded("label", labelWidth + 2) + "flow error";
  out << heading << "\n";
  for (const TimelineRow& row : timeline.rows) {
    std::string line = Padded(Seconds(row.sinceStartMs), 11) + Padded(row.kind, 8) +
                       Padded(row.step, stepWidth + 2) + Padded(row.label, labelWidth + 2) + row.flowError;
    // Trailing padding is trimmed, so rows with an empty label or flow error end without spaces.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << "\n";
  }
  return out.str();
}

}  // namespace funnel
