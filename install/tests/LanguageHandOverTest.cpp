// The chosen language handed over to the installed product for the three kinds of
// downloader, and the install flow choosing it by the downloader id and language it has at
// the time of the install.
#include "install/LanguageHandOver.h"

#include <filesystem>

#include "install/tests/FlowFixture.h"
#include "install/tests/SignedPackages.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"

namespace install::testing {
namespace {

using platform::Hive;

const char* const kUninstall = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kUninstallWow = "SoftWare\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kProductKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Brindle}_is1";
const char* const kProductKeyWow = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Brindle}_is1";

std::string Value(Hive hive, const std::string& key, const std::string& name) {
  return platform::Platform::Current().RegReadString(hive, key, name).value_or("<absent>");
}

std::string SiblingKey() {
  return "Software\\" + core::Settings::Get(kHandOverMakerKey) + "\\" + core::Settings::Get(kHandOverSiblingName);
}

// Each test starts with empty registry hives of its own.
class LanguageHandOverTest : public ::testing::Test {
 protected:
  testsupport::ScopedEnv registry_{"BRINDLE_REGISTRY_DIR", testsupport::MakeTempDir("registry").c_str()};
};

TEST_F(LanguageHandOverTest, Downloader104NamesEnglishOrChineseToTheSibling) {
  const std::string key = core::Settings::Get(kHandOverKey104);
  for (const auto& [index, name] : std::vector<std::pair<int, std::string>>{
           {2, "Chinese"}, {0, "English"}, {1, "English"}, {10, "English"}, {19, "English"}}) {
    EXPECT_TRUE(HandOverLanguage(104, index, "Brindle")) << index;
    EXPECT_EQ(Value(Hive::CurrentUser, key, "kCurrentLanguage"), name) << index;
  }
  platform::Platform::Current().RegCreateKey(Hive::LocalMachine, kUninstall);
  EXPECT_TRUE(HandOverLanguage(104, 2, "Brindle"));
  EXPECT_FALSE(platform::Platform::Current().RegKeyExists(Hive::LocalMachine, kProductKey))
      << "downloader 104 leaves the product's own key alone";
}

TEST_F(LanguageHandOverTest, Downloaders113To115GiveTheSiblingALocale) {
  const std::vector<std::pair<int, std::string>> codes = {
      {1, "ja_JP"}, {2, "zh_CN"}, {3, "es_ES"}, {4, "de_DE"}, {5, "fr_FR"},  {6, "ru_RU"},
      {7, "pt_BR"}, {10, "zh_TW"}, {0, "en_US"}, {8, "en_US"}, {11, "en_US"}, {19, "en_US"}};
  for (int id : {113, 114, 115}) {
    for (const auto& [index, code] : codes) {
      EXPECT_TRUE(HandOverLanguage(id, index, "Brindle"));
      EXPECT_EQ(Value(Hive::CurrentUser, SiblingKey(), "Lang"), code) << id << "/" << index;
    }
  }
}

TEST_F(LanguageHandOverTest, OtherDownloadersSetTheInnoLanguageUnderTheUninstallKey) {
  platform::Platform& os = platform::Platform::Current();
  // No Uninstall key at all: nothing to hand over to, and nothing is created.
  EXPECT_FALSE(HandOverLanguage(683, 1, "Brindle"));
  EXPECT_FALSE(HandOverLanguage(116, 1, "Brindle"));
  EXPECT_FALSE(os.RegKeyExists(Hive::LocalMachine, kProductKey));
  EXPECT_FALSE(os.RegKeyExists(Hive::LocalMachine, kProductKeyWow));

  ASSERT_TRUE(os.RegCreateKey(Hive::LocalMachine, kUninstall));
  const std::vector<std::pair<int, std::string>> codes = {
      {0, "en"},  {1, "ja"},  {2, "zhcn"}, {8, "ar"},  {10, "zhtw"}, {11, "ko"}, {12, "nl"},
      {15, "hi"}, {16, "th"}, {17, "my"},  {18, "se"}, {19, "cz"},   {20, "en"}, {-1, "en"}};
  for (const auto& [index, code] : codes) {
    EXPECT_TRUE(HandOverLanguage(683, index, "Brindle"));
    EXPECT_EQ(Value(Hive::LocalMachine, kProductKey, "Inno Setup: Language"), code) << index;
  }
  // Downloaders whose setup switch says "jp" still hand over "ja".
  EXPECT_TRUE(HandOverLanguage(122, 1, "Brindle"));
  EXPECT_EQ(Value(Hive::LocalMachine, kProductKey, "Inno Setup: Language"), "ja");

  // The 32-bit view's key wins when it exists.
  ASSERT_TRUE(os.RegCreateKey(Hive::LocalMachine, kUninstallWow));
  EXPECT_TRUE(HandOverLanguage(683, 6, "Brindle"));
  EXPECT_EQ(Value(Hive::LocalMachine, kProductKeyWow, "Inno Setup: Language"), "ru");
  EXPECT_EQ(Value(Hive::LocalMachine, kProductKey, "Inno Setup: Language"), "ja");
}

TEST_F(LanguageHandOverTest, SiblingKeysAreSettingsOfTheLanguageSection) {
  testsupport::WriteSettingsFile(
      "[Language]\nHandOverKey104=Software\\Maker\\Companion\nHandOverMakerKey=Maker\nHandOverSiblingName=Sibling\n");
  EXPECT_TRUE(HandOverLanguage(104, 2, "Brindle"));
  EXPECT_EQ(Value(Hive::CurrentUser, "Software\\Maker\\Companion", "kCurrentLanguage"), "Chinese");
  EXPECT_TRUE(HandOverLanguage(113, 5, "Brindle"));
  EXPECT_EQ(Value(Hive::CurrentUser, "Software\\Maker\\Sibling", "Lang"), "fr_FR");
  testsupport::RemoveSettingsFile();
}

// The flow hands over, and builds "/LANG=", with the downloader id of the configuration it
// installs from (a server answer may change it) and the language the window holds now.
class HandOverFlowTest : public FlowFixture {
 protected:
  void SetUp() override {
    testsupport::WriteSettingsFile("[Settings]\nTestEnv=0\n[Telemetry]\nAlertServiceUrl=http://127.0.0.1:9\n" +
                                   SignedPackages::Get().TrustSettings());
    platform::Platform::Current().RegCreateKey(Hive::LocalMachine, kUninstall);
  }
  void TearDown() override { testsupport::RemoveSettingsFile(); }
  // One install with the window's labels naming downloader 683, the server answering `id`,
  // and the user's language switched to `index` after the flow was made.
  void Install(int id, int index) {
    MakeFlow({}, testsupport::MakeTempDir("programs"));
    flow_->setLanguageIndex(index);
    const std::string package = SignedPackages::Get().SignedProduct();
    transfer_.content = package;
    LoadServerConfig("https://downloads.example.com/brindle/Brindle_setup.exe", "2.0.0.1", Md5Hex(package));
    configure_.Downloader_id = id;
    flow_->InstallThreadFunc();
    ASSERT_EQ(window_->messageIds().back(), kMsgInstallFinished);
  }
  std::string SetupLanguage() {
    auto lines = log_.startingWith(" [Start Install CmdLine]: ");
    if (lines.empty()) return "";
    const size_t at = lines.back().find("/LANG=");
    return at == std::string::npos ? "" : lines.back().substr(at + 6, lines.back().find(' ', at) - at - 6);
  }
  testsupport::ScopedEnv noWindow_{"BRINDLE_PRODUCT_NO_WINDOW", "1"};
  testsupport::ScopedEnv registry_{"BRINDLE_REGISTRY_DIR", testsupport::MakeTempDir("registry").c_str()};
};

TEST_F(HandOverFlowTest, TheServersDownloaderIdAndTheCurrentLanguageDecide) {
  Install(122, 1);
  EXPECT_EQ(SetupLanguage(), "jp");
  EXPECT_EQ(Value(Hive::LocalMachine, kProductKey, "Inno Setup: Language"), "ja");

  Install(104, 2);
  EXPECT_EQ(SetupLanguage(), "zhcn");
  EXPECT_EQ(Value(Hive::CurrentUser, core::Settings::Get(kHandOverKey104), "kCurrentLanguage"), "Chinese");
}

}  // namespace
}  // namespace install::testing
