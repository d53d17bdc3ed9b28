// The setup package's command line: one text for the log, separate arguments for the spawn.
#include <gtest/gtest.h>

#include "install/SetupCommandLine.h"

namespace install {
namespace {

// The text quotes the folder and the log path for the log, while the args hold the same values
// unquoted, one per switch, in the same order.
TEST(SetupCommandLineTest, LanguageTwoGivesTheFullLineInOrder) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  SetupCommandInput input;
  input.installFolder = "/opt/My Apps/Brindle";
  input.languageCode = SetupLanguageCode(2, 683);
  // SetupLogName appends the tm fields, year down to second, to the product name and "_Setup_", as
  // the expected text shows.
  input.logPath = "/tmp/" + SetupLogName("Brindle", t);
  input.extraSwitch = " /SOURCE=";
  // The extra switch is followed by the whole installer name when that name holds a "_".
  input.installerFileName = "Brindle_setup_ab12.exe";
  const SetupCommandLine line = BuildSetupCommandLine(input);
  EXPECT_EQ(line.text,
            " /VERYSILENT /SP- /NORESTART /DIR=\"/opt/My Apps/Brindle\" /LANG=zhcn"
            " /LOG=\"/tmp/Brindle_Setup_20260102030405.log\" /SOURCE=Brindle_setup_ab12.exe");
  EXPECT_EQ(line.args, (std::vector<std::string>{"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=/opt/My Apps/Brindle",
                                                 "/LANG=zhcn", "/LOG=/tmp/Brindle_Setup_20260102030405.log",
                                                 "/SOURCE=Brindle_setup_ab12.exe"}));

  // No "_" in the installer's name: "null"; no temporary folder: no log switch.
  input.installerFileName = "setup.exe";
  input.logPath.clear();
  EXPECT_EQ(BuildSetupCommandLine(input).args.back(), "/SOURCE=null");
  // Without a log path the /LOG switch is left out, which leaves six arguments.
  EXPECT_EQ(BuildSetupCommandLine(input).args.size(), 6u);
}

TEST(SetupCommandLineTest, OutsideNamesStayInsideTheirArgument) {
  std::tm t{};
  t.tm_year = 126;
  // A product name with quotes, a switch and a path of its own.
  const std::string log = SetupLogName("x\" /DIR=/etc \"../../y", t);
  EXPECT_EQ(log.find('/'), std::string::npos);
  EXPECT_EQ(log.find('"'), std::string::npos);
  SetupCommandInput input;
  input.installFolder = "/opt/a\" /LOG=\"/etc/passwd";
  input.languageCode = "en";
  input.logPath = "/tmp/" + log;
  input.extraSwitch = " /SOURCE=";
  input.installerFileName = "a_b /DIR=/x.exe";
  const SetupCommandLine line = BuildSetupCommandLine(input);
  ASSERT_EQ(line.args.size(), 7u);
  // Quotes and switches inside a value stay in that one argument; nothing splits them into extra
  // arguments.
  EXPECT_EQ(line.args[3], "/DIR=/opt/a\" /LOG=\"/etc/passwd");
  EXPECT_EQ(line.args[5], "/LOG=/tmp/" + log);
  EXPECT_EQ(line.args[6], "/SOURCE=a_b /DIR=/x.exe");
}

TEST(SetupCommandLineTest, LanguageCodesAndTheJapaneseRule) {
  struct Case {
    int index, downloaderId;
    const char* code;
  };
  // Index 1 gives "jp" for downloaders 117, 122 and 125 but "ja" for 116, 121 and 126; the
  // out-of-range indexes 20 and -1 fall back to "en".
  for (const Case& c : std::vector<Case>{{0, 683, "en"},  {1, 121, "ja"},  {1, 122, "jp"}, {1, 117, "jp"},
                                         {1, 125, "jp"},  {1, 116, "ja"},  {1, 126, "ja"}, {0, 122, "en"},
                                         {10, 683, "zhtw"}, {19, 683, "cz"}, {20, 683, "en"}, {-1, 683, "en"}}) {
    EXPECT_EQ(SetupLanguageCode(c.index, c.downloaderId), c.code) << c.index << "/" << c.downloaderId;
  }
  EXPECT_STREQ(ProductPageLabel(2), "product_url_chinesesimp");
  EXPECT_STREQ(ProductPageLabel(9), "product_url_italiano");
  // An index that has no product page label gives nullptr.
  EXPECT_EQ(ProductPageLabel(20), nullptr);
}

}  // namespace
}  // namespace install
