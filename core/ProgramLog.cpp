#include "core/ProgramLog.h"

#include "log/Log.h"
#include "platform/PrivateFiles.h"

namespace core {

bool ConfigureProgramLog(const std::string& logFilePath) {
  // The logging library opens the file by its name: it is made ours first, in a folder where
  // nobody else can put a link in its place.
  if (!platform::PreparePrivateFile(logFilePath)) {
    logging::ConfigureConsoleLog();
    LOG(INFO) << " The program log " << logFilePath << " is not a private file of ours; logging to standard output only";
    return false;
  }
  logging::ConfigureLog(logFilePath);
  return true;
}

}  // namespace core
