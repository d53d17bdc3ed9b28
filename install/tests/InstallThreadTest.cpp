// The install thread up to the checks, with a scripted download.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "install/tests/FlowFixture.h"
#include "platform/Environment.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"

namespace install::testing {
namespace {

using Posted = HeadlessInstallWindow::Posted;

// Each test starts with a flow on ScriptedTransfer and a configuration as if the server had
// answered with kUrl. InstallThreadFunc runs on the test thread, so the results can be read as
// soon as it returns.
class InstallThreadTest : public FlowFixture {
 protected:
  void SetUp() override {
    MakeFlow();
    LoadServerConfig(kUrl);
  }
  // Events starting with prefix: rfind at position 0 is a starts-with test.
  std::vector<std::string> EventsWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : reporter_.events())
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  static constexpr const char* kUrl = "https://downloads.example.com/brindle/Brindle_setup.exe";
};

TEST_F(InstallThreadTest, FourFailedDownloadsReportEachAndGiveUp) {
  // Four failures with result 10. Each one reports DL011 and logs its retry count from 0 to 3,
  // then a single DownErrorCode and the failure message both carry the last result.
  transfer_.results = {10, 10, 10, 10};
  flow_->InstallThreadFunc();
  EXPECT_EQ(transfer_.downloadedUrls, std::vector<std::string>(4, kUrl));
  EXPECT_EQ(EventsWith("Other/FlowError/"), std::vector<std::string>(4, "Other/FlowError/DL011"));
  EXPECT_EQ(log_.startingWith(" The Retry Frequency is: "),
            (std::vector<std::string>{" The Retry Frequency is: 0", " The Retry Frequency is: 1",
                                      " The Retry Frequency is: 2", " The Retry Frequency is: 3"}));
  EXPECT_EQ(EventsWith("Other/DownErrorCode/"), std::vector<std::string>{"Other/DownErrorCode/error_10"});
  EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgDownloadFailed, 10}}));
  EXPECT_TRUE(EventsWith("Download/Md5CheckStart").empty());
}

TEST_F(InstallThreadTest, EachFailureGetsItsCode) {
  // Each result maps to its own code: 6 to DL012, 7 to DL027, 15 to DL031 and 99 to DL017. The
  // failure message carries the last one, 99.
  transfer_.results = {6, 7, 15, 99};
  flow_->InstallThreadFunc();
  EXPECT_EQ(EventsWith("Other/FlowError/"),
            (std::vector<std::string>{"Other/FlowError/DL012", "Other/FlowError/DL027", "Other/FlowError/DL031",
                                      "Other/FlowError/DL017"}));
  EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgDownloadFailed, 99}}));
}

TEST_F(InstallThreadTest, NoRoomForThePackageShowsTheSpaceMessageAtOnce) {
  for (int result : {16, 17}) {  // a write failed for want of space; the file larger than the space
    // The same flow runs twice. A space failure ends the attempt at once, so the trailing 1 is
    // never taken; the next assignment discards it.
    transfer_.results = {result, 1};
    flow_->InstallThreadFunc();
  }
  EXPECT_EQ(transfer_.downloadedUrls.size(), 2u);  // one attempt each
  EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgNoEnoughSpace, 16}, {kMsgNoEnoughSpace, 17}}));
  EXPECT_EQ(EventsWith("Other/FlowError/"), std::vector<std::string>(2, "Other/FlowError/DL008"));
}

TEST_F(InstallThreadTest, SuccessOnTheThirdAttemptLogsTheRetries) {
  // Results 9 and 12 report DL010 and DL030, and the third attempt succeeds with a retry count of
  // 2 in its log line.
  transfer_.results = {9, 12, 1};
  flow_->InstallThreadFunc();
  EXPECT_EQ(log_.startingWith(" The Retry Frequency is: "),
            (std::vector<std::string>{" The Retry Frequency is: 0", " The Retry Frequency is: 1"}));
  EXPECT_TRUE(log_.contains("Success\xEF\xBC\x8CThe Retry Frequency is: 2"));
  EXPECT_EQ(EventsWith("Other/FlowError/"),
            (std::vector<std::string>{"Other/FlowError/DL010", "Other/FlowError/DL030", "Other/FlowError/DL015"}));
  // The scripted package is not signed and the answer names no digest: refused, never run.
  EXPECT_EQ(window_->messageIds(), (std::vector<int>{kMsgCheckingStarted, kMsgSignatureFailed}));
}

TEST_F(InstallThreadTest, NoUsableUrlAsksTheServerAgainNextTime) {
  // The only candidate is one the flow will not use. No download is tried, DL023 is the only
  // event, and the abandon flag is raised.
  configure_.candidateUrls = {"https://cdn.example.com/Brindle_setup.exe"};
  flow_->InstallThreadFunc();
  EXPECT_TRUE(log_.contains("url is empty"));
  EXPECT_EQ(configure_.loadState, 1);
  EXPECT_EQ(reporter_.events(), std::vector<std::string>{"Other/FlowError/DL023"});
  EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgDownloadFailed, kNoUsableUrl}}));
  EXPECT_TRUE(transfer_.downloadedUrls.empty());
  EXPECT_TRUE(abandon_.raised());
}

TEST_F(InstallThreadTest, AnAppPackageIsOnlyDownloaded) {
  const std::string app = "https://downloads.example.com/brindle/Brindle.apk";
  MakeFlow({{"Extra_download_url", app}});
  LoadServerConfig(app);
  flow_->InstallThreadFunc();
  EXPECT_EQ(window_->messages(), (std::vector<Posted>{{kMsgAppDownloaded, 0}}));
  EXPECT_TRUE(log_.contains("APP DownloaderSucceed"));
  EXPECT_TRUE(EventsWith("Download/Md5CheckStart").empty());
  const std::string package = flow_->getPackageFiles().package;
  EXPECT_EQ(package, platform::Platform::Current().DesktopFolder() + "/Brindle/Brindle_2.0.0.1.apk");
  EXPECT_TRUE(platform::Platform::Current().FileExists(package));
}

TEST_F(InstallThreadTest, AnUnusableDownloadFolderStillEndsWithAMessageTheWindowShows) {
  const std::string expected = platform::Platform::Current().TempFolder() + "/Brindle_setup";
  const std::string elsewhere = testsupport::MakeTempDir("planted");
  // Each case prepares the download folder, optionally returning an environment override that
  // lasts for that case's run, then gives the messages and flow errors expected.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<testsupport::ScopedEnv>()> prepare;
    std::vector<Posted> messages;
    std::vector<std::string> flowErrors;
  };
  const std::vector<Case> cases = {
      // A fresh private folder takes its place and the download goes on (the scripted package
      // is not signed: the attempt ends at the check).
      {"the folder is a link planted by someone else",
       [&] {
         // The expected folder path becomes a link to elsewhere. After the run, elsewhere must
         // still be empty, which shows nothing was written through the link.
         std::filesystem::create_directory_symlink(elsewhere, expected);
         return std::unique_ptr<testsupport::ScopedEnv>();
       },
       {{kMsgCheckingStarted, 0}, {kMsgSignatureFailed, 0}}, {"Other/FlowError/DL015"}},
      {"the folder belongs to another user (made by root for the test; else one of ours)",
       [&] {
         std::filesystem::create_directories(expected);
         // Only root can give the folder to another uid. Otherwise the case runs with a folder the
         // test user owns.
         if (::geteuid() == 0) ::chown(expected.c_str(), 65534, 65534);
         return std::unique_ptr<testsupport::ScopedEnv>();
       },
       {{kMsgCheckingStarted, 0}, {kMsgSignatureFailed, 0}}, {"Other/FlowError/DL015"}},
      // sysfs takes no new folder, not even from root.
      {"nothing can be made in the temporary folder",
       [] { return std::make_unique<testsupport::ScopedEnv>(platform::env::kTempDir, "/sys"); },
       {{kMsgDownloadFailed, 7}}, {"Other/FlowError/DL027"}},
  };
  ASSERT_TRUE(std::filesystem::is_directory("/sys/kernel")) << "sysfs is expected at /sys";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all does not follow symlinks, so this clears the previous case's link or folder
    // without touching elsewhere.
    std::filesystem::remove_all(expected);
    auto scoped = c.prepare();
    MakeFlow();
    LoadServerConfig(kUrl);
    // reporter_ keeps events across cases, so only events after this count belong to the current
    // case.
    const size_t before = reporter_.events().size();
    flow_->InstallThreadFunc();
    EXPECT_EQ(window_->messages(), c.messages);
    std::vector<std::string> errors;
    const auto events = reporter_.events();
    for (size_t i = before; i < events.size(); ++i)
      if (events[i].rfind("Other/FlowError/", 0) == 0) errors.push_back(events[i]);
    EXPECT_EQ(errors, c.flowErrors);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  }
  EXPECT_TRUE(log_.contains(" No private download folder can be made in /sys"));
  std::filesystem::remove(expected);
}

}  // namespace
}  // namespace install::testing
