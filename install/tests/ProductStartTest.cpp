// Finding and starting the installed product, and handing the language over to it.
#include <filesystem>

#include "install/LanguageHandOver.h"
#include "install/tests/FlowFixture.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"

namespace install::testing {
namespace {

class ProductStartTest : public FlowFixture {};

TEST_F(ProductStartTest, ProductPathIsFoundInTheInstallFolderOnly) {
  const std::string root = testsupport::MakeTempDir("programs");
  MakeFlow({}, root);
  // Without a loaded configuration there is no process name to look for.
  EXPECT_EQ(flow_->getProductExePath(), "");  // configuration not loaded yet
  LoadServerConfig("https://downloads.example.com/brindle/Brindle_setup.exe");
  std::filesystem::create_directories(root + "/Brindle/bin/x64");
  testsupport::WriteFile(root + "/Brindle/bin/x64/Brindle.exe", "product");
  EXPECT_EQ(flow_->getProductExePath(), root + "/Brindle/bin/x64/Brindle.exe");
  testsupport::WriteFile(root + "/Brindle/Brindle.exe", "product");
  // A Brindle.exe directly in the product folder is preferred over the one under bin/x64.
  EXPECT_EQ(flow_->getProductExePath(), root + "/Brindle/Brindle.exe");

  // A server-given process name cannot point outside the install folder.
  testsupport::WriteFile(root + "/evil.exe", "not the product");
  // A process name leading out of the install folder gives an empty result, even though the file
  // it names exists.
  configure_.Process_name = "../evil.exe";
  EXPECT_EQ(flow_->getProductExePath(), "");
}

TEST_F(ProductStartTest, AProductThatCannotStartIsReportedAndTheWindowStillCloses) {
  MakeFlow({{"Gif_duration", "0"}});
  LoadServerConfig("https://downloads.example.com/brindle/Brindle_setup.exe");
  // Nothing is installed, so the start fails; the flow still reports its start-window step and the
  // error, and closes the window once.
  flow_->startProduct();
  EXPECT_FALSE(flow_->launched()) << "nothing was started";
  EXPECT_EQ(reporter_.events(), (std::vector<std::string>{"Download/9.StartWindow/0", "Other/StartWindowError/2",
                                                          "Other/FlowError/DL019"}));
  EXPECT_EQ(window_->closes(), 1);
}

TEST_F(ProductStartTest, LanguageHandOverWritesTheInnoKeyOfOneProduct) {
  platform::Platform& os = platform::Platform::Current();
  const auto hklm = platform::Hive::LocalMachine;
  ASSERT_TRUE(os.RegCreateKey(hklm, "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  EXPECT_TRUE(HandOverLanguage(683, 2, "Brindle"));
  EXPECT_EQ(os.RegReadString(hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{Brindle}_is1",
                             "Inno Setup: Language")
                .value_or(""),
            "zhcn");
  // A name with a key separator stays one key under Uninstall.
  EXPECT_TRUE(HandOverLanguage(683, 1, "a\\..\\..\\Run"));
  EXPECT_EQ(os.RegReadString(hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{a_.._.._Run}_is1",
                             "Inno Setup: Language")
                .value_or(""),
            "ja");
  // Downloader 114 writes its locale to the sibling key under the current user, not to the Inno
  // key.
  EXPECT_TRUE(HandOverLanguage(114, 10, "Brindle"));
  EXPECT_EQ(os.RegReadString(platform::Hive::CurrentUser,
                             "Software\\" + core::Settings::Get(kHandOverMakerKey) + "\\" +
                                 core::Settings::Get(kHandOverSiblingName),
                             "Lang")
                .value_or(""),
            "zh_TW");
}

}  // namespace
}  // namespace install::testing
