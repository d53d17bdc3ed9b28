// galog.json in the package's work folder: the local date of the last day the installer ran
// ("year", "month", "day") and the tools version it last recorded ("version"). One JSON
// object written with jsoncpp's styled writer (three-space indentation, keys in byte order).
// Each writer keeps the members it did not change; a file that cannot be read or parsed
// counts as holding nothing and is rewritten.
#pragma once

#include <string>

namespace telemetry {

struct LocalDate {
  int year = 0, month = 0, day = 0;
  static LocalDate Today();
};

// True when `today` differs from the stored date (then the date is stored).
bool IsFirstRunToday(const std::string& path, const LocalDate& today);
// 0 the file had no version (now stored), 1 a different one was replaced, 2 unchanged.
int RecordToolsVersion(const std::string& path, const std::string& version);

}  // namespace telemetry
