/*
 * Keeps galog.json up to date. IsFirstRunToday compares the stored local date with today and
 * stores today when they differ; RecordToolsVersion compares and stores the tools version. Both
 * read the whole file, change only their own members and write it back through WritePrivateFile,
 * so the other members survive.
 */
#include "telemetry/GaLog.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include <json/json.h>

#include "platform/PrivateFiles.h"

namespace telemetry {

namespace {

bool Exists(const std::string& path) {
  // Existence here means the file opens for reading, so an unreadable file counts as absent.
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

Json::Value Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream stream(text.str());
  // A parse error and a top-level value that is not an object both give an empty object, so a
  // damaged file is treated as holding nothing.
  if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject())
    return Json::Value(Json::objectValue);
  return root;
}

// Replaces the whole file; an unopenable file stays as it was, and so does anything at the
// name that is not a private file of ours (a planted link, another user's file).
void Write(const std::string& path, const Json::Value& root) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Json::StyledWriter writer;  // three-space indentation, as the file has always been written
#pragma GCC diagnostic pop
  platform::WritePrivateFile(path, writer.write(root));
}

// root is const, so operator[] on a missing key yields a null value instead of adding it; a number
// stored as a string does not match.
bool Same(const Json::Value& root, const char* key, int value) {
  const Json::Value& member = root[key];
  return member.isInt() && member.asInt() == value;
}

void SetDate(Json::Value& root, const LocalDate& today) {
  root["year"] = today.year;
  root["month"] = today.month;
  root["day"] = today.day;
}

}  // namespace

LocalDate LocalDate::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r writes into the caller's tm, so concurrent calls do not share a static buffer.
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, which is why the offsets are added.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool IsFirstRunToday(const std::string& path, const LocalDate& today) {
  Json::Value root(Json::objectValue);
  // A missing file skips reading and is created holding only the date.
  if (Exists(path)) {
    root = Read(path);
    if (Same(root, "year", today.year) && Same(root, "month", today.month) && Same(root, "day", today.day))
      return false;
  }
  SetDate(root, today);
  Write(path, root);
  return true;
}

int RecordToolsVersion(const std::string& path, const std::string& version) {
  if (!Exists(path)) {
    Json::Value root(Json::objectValue);
    root["version"] = version;
    Write(path, root);
    return 0;
  }
  Json::Value root = Read(path);
  int result = 0;
  if (root.isMember("version")) {
    // A version that is present but not a string counts as different and gives 1.
    if (root["version"].isString() && root["version"].asString() == version) return 2;
    result = 1;
  }
  root["version"] = version;
  Write(path, root);
  return result;
}

}  // namespace telemetry
