// The program log's file: the run's log, made a private file of ours before the logging
// library opens it by name.
#pragma once

#include <string>

namespace core {

// The logging set-up of window initialisation (log/Log.h), to standard output and to
// logFilePath. The file must be private to us (platform/PrivateFiles.h): a link or another
// user's file at that name, or a folder others may change, leaves the log on standard output
// alone and returns false.
bool ConfigureProgramLog(const std::string& logFilePath);

}  // namespace core
