#include "tools/testserver/FunnelJournal.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>

namespace testserver {

namespace fs = std::filesystem;

namespace {

std::string LocalTimeText(int64_t ms, const char* format) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::ostringstream text;
  text << std::put_time(std::localtime(&seconds), format);  // callers hold the journal's lock
  return text.str();
}

std::string JsonLine(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "" when the envelope names none (posted by something else than the installer).
std::string SessionOf(const Json::Value& envelope) {
  const Json::Value& common = envelope["common"];
  if (!common.isObject() || !common["session_id"].isString()) return "";
  return common["session_id"].asString();
}

// The members every line starts with. Called under the journal's lock (local time).
Json::Value NewLine(int64_t arrived, const char* kind, const std::string& path, int status, bool delivered) {
  Json::Value line(Json::objectValue);
  line["arrived_ms"] = static_cast<Json::Int64>(arrived);
  line["arrived"] = LocalTimeText(arrived, "%Y-%m-%d %H:%M:%S") + "." + std::to_string(1000 + arrived % 1000).substr(1);
  line["kind"] = kind;
  line["path"] = path;
  line["status"] = status;
  line["delivered"] = delivered;
  return line;
}

}  // namespace

FunnelJournal::FunnelJournal(std::string folder) : folder_(std::move(folder)) {}

bool FunnelJournal::Open() {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (!fs::is_directory(folder_, ec)) {
    std::fprintf(stderr, "testserver: cannot make the funnel folder %s\n", folder_.c_str());
    return false;
  }
  return true;
}

FunnelJournal::Run& FunnelJournal::NewRun() {
  auto run = std::make_unique<Run>();
  const std::string stamp = LocalTimeText(NowMs(), "%Y%m%d-%H%M%S");
  // A server started again in the same second must not append to an earlier server's run.
  for (size_t n = runs_.size() + 1;; ++n) {
    run->file = folder_ + "/run-" + stamp + "-" + std::to_string(n) + ".jsonl";
    std::error_code ec;
    if (!fs::exists(run->file, ec)) break;
  }
  run->out.open(run->file, std::ios::app | std::ios::binary);
  if (!run->out) std::fprintf(stderr, "testserver: cannot write %s\n", run->file.c_str());
  runs_.push_back(std::move(run));
  current_ = runs_.back().get();
  return *current_;
}

FunnelJournal::Run& FunnelJournal::CurrentRun() { return current_ ? *current_ : NewRun(); }

void FunnelJournal::Write(Run& run, Json::Value line) {
  run.out << JsonLine(line) << '\n';
  run.out.flush();  // to the kernel now: the server may be killed at any moment
}

void FunnelJournal::RecordFunnel(const std::string& path, const std::string& body, int status) {
  Json::Value envelope;
  Json::CharReaderBuilder reader;
  std::string errors;
  std::istringstream in(body);
  const bool parsed = Json::parseFromStream(reader, in, &envelope, &errors) && envelope.isObject();
  const std::string session = parsed ? SessionOf(envelope) : "";

  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t arrived = NowMs();  // under the lock: a file's lines keep the order of their times
  Run* run = nullptr;
  auto known = bySession_.find(session);
  if (session.empty()) {
    run = &CurrentRun();
  } else if (known != bySession_.end()) {
    run = known->second;
    current_ = run;
  } else {
    run = &CurrentRun();
    if (!run->session.empty()) run = &NewRun();
    run->session = session;
    bySession_[session] = run;
  }
  Json::Value line = NewLine(arrived, "funnel", path, status, status == kFunnelDelivered);
  if (parsed)
    line["envelope"] = envelope;
  else
    line["body"] = body;
  Write(*run, std::move(line));
}

void FunnelJournal::RecordGa4(const std::string& path, const std::string& query,
                              const std::multimap<std::string, std::string>& params, int status) {
  Json::Value decoded(Json::objectValue);
  for (const auto& [name, value] : params)
    if (!decoded.isMember(name)) decoded[name] = value;
  const bool windowStart =
      decoded.get("ep.qz_category", "").asString() == "CrashRate" && decoded.get("ep.qz_action", "").asString() == "Start";
  const bool delivered = status == kGa4Delivered;

  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t arrived = NowMs();
  Run* run = &CurrentRun();
  // A second window start opens the next run. A run that has a session but no start yet keeps
  // it: its funnel overtook the hit. A refused hit comes again and opens nothing.
  if (windowStart && run->sawWindowStart) run = &NewRun();
  if (windowStart && delivered) run->sawWindowStart = true;
  Json::Value line = NewLine(arrived, "ga4", path, status, delivered);
  line["query"] = query;
  line["params"] = decoded;
  Write(*run, std::move(line));
}

std::vector<std::string> FunnelJournal::RunFiles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> files;
  for (const auto& run : runs_) files.push_back(run->file);
  return files;
}

}  // namespace testserver
