#include "core/Log.h"

#include <memory>

#include "platform/PrivateFiles.h"
#include "util/Strings.h"

INITIALIZE_EASYLOGGINGPP

namespace core {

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
  el::Loggers::getLogger("default")->setLogBuilder(std::make_shared<OneLineLogBuilder>());
  el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
  el::Loggers::removeFlag(el::LoggingFlag::LogDetailedCrashReason);
}
}  // namespace

bool ConfigureProgramLog(const std::string& logFilePath) {
  // The logging library opens the file by its name: it is made ours first, in a folder where
  // nobody else can put a link in its place.
  if (!platform::PreparePrivateFile(logFilePath)) {
    Apply("");
    LOG(INFO) << " The program log " << logFilePath << " is not a private file of ours; logging to standard output only";
    return false;
  }
  Apply(logFilePath);
  return true;
}

void ConfigureConsoleLog() { Apply(""); }

}  // namespace core
