#include "core/ProgramLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "log/Log.h"
#include "testsupport/Sandbox.h"

namespace core {
namespace {

TEST(ProgramLog, InfoLinesGoToTheFileInTheAgreedFormat) {
  const std::string file = testsupport::MakeTempDir() + "/Brindle_20261216071200123.log";
  ConfigureProgramLog(file);
  LOG(INFO) << " Wait exit 1";
  LOG(INFO) << " \xE4\xB8\xAD\xE6\x96\x87";  // UTF-8 text stays UTF-8
  el::Loggers::getLogger("default")->flush();
  const std::string text = testsupport::ReadFile(file);
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}--\[Thread\]\(\d+\)  Wait exit 1\n)")))
      << text;
  EXPECT_NE(text.find("--[Thread]("), std::string::npos);
  EXPECT_NE(text.find(")  \xE4\xB8\xAD\xE6\x96\x87\n"), std::string::npos) << text;
  EXPECT_TRUE(el::Loggers::hasFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog));

  // Server text cannot add a line or leak a URL's password into the uploaded log.
  LOG(INFO) << " [Software Version]: 2.0\n2026-01-01 00:00:00,000--[Thread](1)  forged";
  LOG(INFO) << " UrlUsed: https://user:secret@h.example.com/BrindleSetup.exe";
  el::Loggers::getLogger("default")->flush();
  const std::string more = testsupport::ReadFile(file);
  EXPECT_NE(more.find(" [Software Version]: 2.0\\n2026-01-01 00:00:00,000--[Thread](1)  forged\n"), std::string::npos)
      << more;
  EXPECT_EQ(more.find("\n2026-01-01"), std::string::npos) << more;
  EXPECT_NE(more.find(" UrlUsed: https://***@h.example.com/BrindleSetup.exe\n"), std::string::npos) << more;
  EXPECT_EQ(more.find("secret"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(el::Loggers::hasFlag(el::LoggingFlag::LogDetailedCrashReason));
  logging::ConfigureConsoleLog();
}

}  // namespace
}  // namespace core
