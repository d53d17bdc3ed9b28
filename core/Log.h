// The program log: easylogging++'s "default" logger at Info level. Every subsystem writes
// its lines with LOG(INFO) << "..." after including this header (never the library's header
// directly, so the thread-safety and no-default-file switches hold in every unit).
#pragma once

#include <string>

#include <easylogging++.h>

namespace core {

// The logging set-up of window initialisation: format "%datetime--[Thread](%thread) %msg",
// Info enabled, to standard output and to logFilePath; a fatal line does not abort and no
// detailed crash reason is logged. Control characters inside a message are escaped, so every
// message is one line. The file must be private to us (platform/PrivateFiles.h): a link or
// another user's file at that name, or a folder others may change, leaves the log on
// standard output alone and returns false.
bool ConfigureProgramLog(const std::string& logFilePath);

// Before ConfigureProgramLog runs (start-up, tools, tests) lines go to standard output only,
// in the same format.
void ConfigureConsoleLog();

}  // namespace core
