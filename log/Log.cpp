#include "log/Log.h"

#include <memory>

#include "util/Strings.h"

INITIALIZE_EASYLOGGINGPP

namespace logging {

namespace {
constexpr const char* kFormat = "%datetime--[Thread](%thread) %msg";

// Lines carry server-given text (versions, names, answers) and the log is uploaded: a line
// break or another control character inside a message must not start a forged line, and a
// URL's user name and password must not be in it.
class OneLineLogBuilder : public el::base::DefaultLogBuilder {
 public:
  el::base::type::string_t build(const el::LogMessage* message, bool appendNewLine) const override {
    el::base::type::string_t line = util::EscapeControlCharacters(util::MaskUrlCredentials(DefaultLogBuilder::build(message, false)));
    if (appendNewLine) line += '\n';
    return line;
  }
};

}  // namespace

void ConfigureLog(const std::string& filePath) {
  el::Configurations config;
  config.setToDefault();
  config.set(el::Level::Global, el::ConfigurationType::Enabled, "false");
  config.set(el::Level::Info, el::ConfigurationType::Format, kFormat);
  config.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
  config.set(el::Level::Info, el::ConfigurationType::ToStandardOutput, "true");
  config.set(el::Level::Info, el::ConfigurationType::ToFile, filePath.empty() ? "false" : "true");
  if (!filePath.empty()) config.set(el::Level::Info, el::ConfigurationType::Filename, filePath);
  el::Loggers::reconfigureLogger("default", config);
  el::Loggers::getLogger("default")->setLogBuilder(std::make_shared<OneLineLogBuilder>());
  el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
  el::Loggers::removeFlag(el::LoggingFlag::LogDetailedCrashReason);
}

void ConfigureConsoleLog() { ConfigureLog(""); }

}  // namespace logging
