#include "core/Log.h"

INITIALIZE_EASYLOGGINGPP

namespace core {

namespace {
constexpr const char* kFormat = "%datetime--[Thread](%thread) %msg";

void Apply(const std::string& logFilePath) {
  el::Configurations config;
  config.setToDefault();
  config.set(el::Level::Global, el::ConfigurationType::Enabled, "false");
  config.set(el::Level::Info, el::ConfigurationType::Format, kFormat);
  config.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
  config.set(el::Level::Info, el::ConfigurationType::ToStandardOutput, "true");
  config.set(el::Level::Info, el::ConfigurationType::ToFile, logFilePath.empty() ? "false" : "true");
  if (!logFilePath.empty()) config.set(el::Level::Info, el::ConfigurationType::Filename, logFilePath);
  el::Loggers::reconfigureLogger("default", config);
  el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
  el::Loggers::removeFlag(el::LoggingFlag::LogDetailedCrashReason);
}
}  // namespace

void ConfigureProgramLog(const std::string& logFilePath) { Apply(logFilePath); }

void ConfigureConsoleLog() { Apply(""); }

}  // namespace core
