// The program log: easylogging++'s "default" logger at Info level. Every subsystem writes
// its lines with LOG(INFO) << "..." after including this header (never the library's header
// directly, so the thread-safety and no-default-file switches hold in every unit). It sits
// below the platform, so that the platform logs too.
#pragma once

#include <string>

#include <easylogging++.h>

namespace logging {

// The logging set-up: format "%datetime--[Thread](%thread) %msg", Info enabled, to standard
// output and, when `filePath` is not empty, to that file; a fatal line does not abort and no
// detailed crash reason is logged. Control characters inside a message are escaped and a
// URL's user name and password masked, so every message is one line and holds no secret.
// The logging library opens the file by its name: the caller has made sure it is the file
// it means (core::ConfigureProgramLog makes it a private file of ours first).
void ConfigureLog(const std::string& filePath);

// Lines to standard output only, in the same format (start-up, tools, tests).
void ConfigureConsoleLog();

}  // namespace logging
