// The state table walked through real clicks on the real window, with the install flow
// behind it talking to brindle-testserver: the configuration answer, the package download,
// the checks, the silent install of a signed package, the product start, and the funnel and
// GA4 records the collectors received.
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/SystemUtils.h"
#include "install/InstallFlow.h"
#include "install/tests/FlowFixture.h"
#include "install/tests/SignedPackages.h"
#include "install/tests/WithoutZombies.h"
#include "platform/Platform.h"
#include "telemetry/SingleUserLog.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/WaitUntil.h"
#include "tools/testserver/CollectorRoles.h"
#include "tools/testserver/InstallerParties.h"
#include "tools/testserver/ConfigServerRole.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"
#include "ui/toolkit/Keys.h"
#include "ui/toolkit/Progress.h"
#include "util/Strings.h"
#include "window/main/tests/MainWndFixture.h"

namespace window::testing {
namespace {

namespace fs = std::filesystem;
using install::testing::SignedPackages;

constexpr const char* kPackagePath = "/pkg/Brindle_setup.exe";

using testserver::QueryValue;

class MainWndWalkTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    const testserver::InstallerParties parties = testserver::AddInstallerParties(server_);
    configServer_ = &parties.config;
    packages_ = &parties.packages;
    uploads_ = &server_.AddRole(std::make_unique<testserver::LogUploadRole>());
    ASSERT_TRUE(server_.Start());
    const std::string base = server_.BaseUrl();
    WriteSettings("127.0.0.1:" + std::to_string(server_.Port()),
                  "[Telemetry]\nCollectorUrl=" + base + "\nTestCollectorUrl=" + base + "\nGa4Url=" + base +
                      "\nAlertServiceUrl=" + base + "\nLogUploadUrl=" + base +
                      "\nGa4MeasurementId=G-TEST123456\n" + SignedPackages::Get().TrustSettings());
    telemetry::CSingleUserLog::Options options;
    options.modulePath = "/opt/brindle/Brindle_Setup_ab12.exe";
    telemetry_ = std::make_unique<telemetry::CSingleUserLog>(options);
    telemetry_->SetContext(622, false, 42, "2.0.0.1", "Brindle", server_.Url(kPackagePath),
                           testsupport::MakeTempDir("work"));
    // The build's own labels, with the package on the test server and the product started
    // by the user's click.
    UseLabels({{"Download_url", server_.Url(kPackagePath)},
               {"Extra_download_url", server_.Url(kPackagePath)},
               {"NeedStart_flag", "0"},
               {"Gif_duration", "1"}});
    marker_ = testsupport::MakeTempDir("marker") + "/started";
    // Message boxes are answered by the script (first button unless it says otherwise).
    host_.SetIdleHook([this] {
      ui::Window* box = wnd_ ? wnd_->ActiveMessageBox() : nullptr;
      if (!box || !box->IsVisible()) return false;
      std::string button = "btn_yes";
      if (!answers_.empty()) {
        button = answers_.front();
        answers_.pop_front();
      }
      return host_.Click(*box, button);
    });
  }
  void TearDown() override {
    host_.SetIdleHook(nullptr);
    MainWndFixture::TearDown();  // the install threads end: the server still answers
    telemetry_.reset();
  }

  void Serve(const std::string& package, const std::map<std::string, std::string>& extra = {}) {
    packages_->SetFile(kPackagePath, package);
    testserver::XmlElements answer = {{"Software_name", "Brindle"},
                                      {"Software_version", "2.0.0.1"},
                                      {"Download_url", server_.Url(kPackagePath)},
                                      {"Extra_download_url", server_.Url(kPackagePath)},
                                      {"Md5", install::testing::Md5Hex(package)},
                                      {"Filesize", std::to_string(package.size())},
                                      {"Process_name", "Brindle.exe"}};
    for (const auto& [name, text] : extra) answer.push_back({name, text});
    configServer_->SetAnswer(answer);
  }

  // Runs the UI thread's posted work, on the frozen test clock, until `done` (real time
  // passes meanwhile: the install thread works).
  bool PumpUntil(const std::function<bool()>& done, int64_t timeoutMs = 120000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      host_.RunPending();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  bool IsFailedView() const { return MainPage() == 0 && SubPage() == 1 && Shown("text_fail_retry"); }
  bool IsFinishedView() const { return MainPage() == 0 && SubPage() == 1 && !Shown("text_fail_retry"); }
  // The kinds of the message boxes shown, from the window's log.
  std::vector<int> BoxKinds() const {
    std::vector<int> kinds;
    for (const std::string& line : log_.startingWith(" ShowMsgBox: ")) kinds.push_back(std::stoi(line.substr(13)));
    return kinds;
  }
  // Sends whatever telemetry still holds, and the window's threads end.
  void Finish() {
    wnd_->WaitForAllThreadExit();
    telemetry_->WaitThreadForExit(60000);
  }
  // "category/action/label" of every GA4 hit the collector received, in order.
  std::vector<std::string> Ga4Hits() const {
    std::vector<std::string> out;
    for (const auto& hit : server_.RequestsTo("/g/collect"))
      out.push_back(QueryValue(hit.query, "ep.qz_category") + "/" + QueryValue(hit.query, "ep.qz_action") + "/" +
                    QueryValue(hit.query, "ep.qz_label"));
    return out;
  }
  std::vector<std::string> Ga4Of(const std::string& category, std::initializer_list<const char*> skip = {}) const {
    std::vector<std::string> out;
    for (const std::string& hit : Ga4Hits()) {
      if (!util::StartsWith(hit, category + "/")) continue;
      bool skipped = false;
      for (const char* s : skip) skipped |= hit.find(s) != std::string::npos;
      if (!skipped) out.push_back(hit.substr(category.size() + 1));
    }
    return out;
  }
  // "core function/action/step" of the funnel records of one event type, in order (flow
  // errors left out).
  std::vector<std::string> FunnelSteps(const std::string& eventType = "CoreFuncEvent") const {
    std::vector<std::string> out;
    for (const auto& r : server_.RequestsTo("/collect")) {
      Json::Value root;
      Json::Reader().parse(r.body, root);
      const Json::Value& a = root["actions"];
      if (!a.isMember("func_step") || a["core_func_name"].asString() == "FlowError") continue;
      if (a["event_type"].asString() != eventType) continue;
      out.push_back(a["core_func_name"].asString() + "/" + a["event_action"].asString() + "/" +
                    std::to_string(a["func_step"].asInt()));
    }
    return out;
  }
  std::string CloseLabel() const {
    for (const std::string& hit : Ga4Hits())
      if (util::StartsWith(hit, "CrashRate/Close/")) return hit.substr(16);
    return "";
  }
  // Package requests that hold the download a while (the run stays on its running page),
  // then deliver: the install thread ends by itself after the test.
  static testserver::Fault Stall() {
    testserver::Fault stall;
    stall.method = "GET";
    stall.stallMs = 2000;
    return stall;
  }
  std::string InstallRoot() const { return platform::Platform::Current().ProgramFilesFolder(); }

  install::testing::WithoutZombies withoutZombies_;
  platform::ScopedPlatform scopedPlatform_{&withoutZombies_};
  testsupport::ScopedEnv noWindow_{"BRINDLE_PRODUCT_NO_WINDOW", "1"};
  testserver::TestServer server_;
  testserver::ConfigServerRole* configServer_ = nullptr;
  testserver::LogUploadRole* uploads_ = nullptr;
  testserver::PackageHostRole* packages_ = nullptr;
  std::unique_ptr<telemetry::CSingleUserLog> telemetry_;
  std::deque<std::string> answers_;
  std::string marker_;
};

// Welcome -> Panel open (settings, licence, collapsed) -> Installing -> Failed (Try again with
// the path edit ignored) -> Installing -> Finished -> Starting -> Closed.
TEST_F(MainWndWalkTest, FromWelcomeThroughAFailureToTheStartedProduct) {
  testsupport::ScopedEnv marker("BRINDLE_PRODUCT_MARKER", marker_.c_str());
  const std::string package = SignedPackages::Get().SignedProduct();
  Serve(package);
  packages_->RemoveFile(kPackagePath);  // the first attempt finds no package
  Open();

  // Welcome.
  EXPECT_EQ(Height(), 360);
  EXPECT_EQ(MainPage(), 0);
  EXPECT_EQ(SubPage(), 0);
  for (const char* name : {"install_btn", "license_checkbox", "license_link", "install_setting"})
    EXPECT_TRUE(Shown(name)) << name;
  for (const char* name : {"start_app", "text_fail_retry", "img_warning", "install_progress"})
    EXPECT_FALSE(Shown(name)) << name;

  // Panel open on settings, then on the licence, then collapsed.
  ASSERT_TRUE(Click("install_setting"));
  EXPECT_EQ(Height(), 560);
  EXPECT_EQ(PanelPage(), 1);
  for (const char* name : {"language_combox", "install_file_path_edit", "browser_btn"}) EXPECT_TRUE(Shown(name)) << name;
  ASSERT_TRUE(ClickLink("license_link"));
  EXPECT_EQ(Height(), 560);
  EXPECT_EQ(PanelPage(), 0);
  EXPECT_TRUE(Shown("license_text"));
  EXPECT_FALSE(Shown("install_file_path_edit"));
  ASSERT_TRUE(ClickLink("license_link"));
  EXPECT_EQ(Height(), 360);
  const std::string firstPath = wnd_->InstallPathText();

  // Installing.
  ASSERT_TRUE(Click("install_btn"));
  EXPECT_EQ(MainPage(), 1);
  EXPECT_EQ(Height(), 360);
  for (const char* name : {"install_progress", "install_label", "install_minbtn", "image_play"})
    EXPECT_TRUE(Shown(name)) << name;
  EXPECT_EQ(Text("start_app"), "Start");
  EXPECT_FALSE(Shown("install_btn"));

  // Failed: the download found nothing; the box said so.
  ASSERT_TRUE(PumpUntil([&] { return IsFailedView(); }));
  EXPECT_EQ(BoxKinds(), std::vector<int>{install::kBoxUrlFail});
  EXPECT_EQ(Height(), 360);
  for (const char* name : {"text_fail_retry", "text_fail_advice", "img_warning", "start_app"})
    EXPECT_TRUE(Shown(name)) << name;
  EXPECT_EQ(Text("start_app"), "Try again");
  EXPECT_EQ(wnd_->closeMode(), InstallUIMainWnd::CloseMode::kQuiet);

  // Try again, with another path in the box: the install folder was fixed by the first press.
  wnd_->SetInstallPathText(testsupport::MakeTempDir("elsewhere") + "/Brindle");
  packages_->SetFile(kPackagePath, package);
  ASSERT_TRUE(Click("start_app"));
  EXPECT_EQ(MainPage(), 1);
  EXPECT_EQ(Text("start_app"), "Start");
  ASSERT_TRUE(PumpUntil([&] { return IsFinishedView(); }));
  EXPECT_EQ(Text("start_app"), "Start");
  EXPECT_FALSE(Shown("img_warning"));
  EXPECT_EQ(BoxKinds(), std::vector<int>{install::kBoxUrlFail});
  EXPECT_TRUE(fs::exists(firstPath + "/Brindle.exe")) << firstPath;
  EXPECT_FALSE(fs::exists(wnd_->InstallPathText() + "/Brindle.exe"));

  // Starting: the window hides, the launch window starts the product; then Closed.
  ASSERT_TRUE(Click("start_app"));
  ASSERT_TRUE(PumpUntil([&] { return host_.QuitRequested(); }));
  EXPECT_FALSE(wnd_->IsVisible());
  EXPECT_TRUE(wnd_->IsClosed());
  Finish();
  EXPECT_TRUE(testsupport::WaitForFile(marker_, std::chrono::seconds(10))) << "the product was not started";
  EXPECT_EQ(CloseLabel(), "close07");

  // What the collectors received, in order (the waited Close is sent at once, so it is
  // compared on its own).
  EXPECT_EQ(Ga4Of("Download", {"3.CDNStatus", "StartTime"}),
            (std::vector<std::string>{"1.Launch/", "2.DownStart/", "3.Downloading.../First", "8.DownFail/First",
                                      "8-1.ClickTryAgain/First", "3.Downloading.../Retry", "Md5CheckStart/",
                                      "Md5CheckFinsh/", "4.InstallStart/Retry", "5.ProgramInstall/Retry",
                                      "6.ProgramFinsh/Retry", "7.ProgramLaunch/", "9.StartWindow/1"}));
  EXPECT_EQ(Ga4Of("CrashRate"), (std::vector<std::string>{"Start/", "Close/close07"}));
  // The first Install press of the process, in UTC+8; Try again adds none.
  const auto startTimes = Ga4Of("Download", {"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8", "9.", "Md5"});
  ASSERT_EQ(startTimes.size(), 2u) << ::testing::PrintToString(startTimes);
  const std::string now = core::GetChinaTimeText();
  EXPECT_TRUE(util::StartsWith(startTimes[0], "StartTimeDate/" + now.substr(0, 4))) << startTimes[0];
  EXPECT_EQ(startTimes[0].size(), std::string("StartTimeDate/2026-12-16").size());
  EXPECT_EQ(startTimes[1].size(), std::string("StartTimeHour/21").size()) << startTimes[1];
  const auto other = Ga4Of("Other");
  EXPECT_EQ(std::count(other.begin(), other.end(), "SetLanguage/English"), 1);
  EXPECT_EQ(std::count(other.begin(), other.end(), "SetPath/"), 0);
  EXPECT_EQ(FunnelSteps(),
            (std::vector<std::string>{
                "BeforeDownload/CoreFuncStart/0", "BeforeDownload/Launch/1", "BeforeDownload/CoreFuncEnd/0",
                "Downloading/CoreFuncStart/0", "Downloading/DownStart/1", "Downloading/Downloading/2",
                "Downloading/DownFinsh/3", "Downloading/CoreFuncEnd/0", "Downloading/CoreFuncStart/0",
                "Downloading/Downloading/2", "Downloading/DownFinsh/3", "Downloading/CoreFuncEnd/0",
                "Md5Check/CoreFuncStart/0", "Md5Check/Md5CheckStart/1", "Md5Check/Md5CheckFinsh/2",
                "Md5Check/CoreFuncEnd/0", "Installing/CoreFuncStart/0", "Installing/ProgramInstall/1",
                "Installing/ProgramFinsh/2", "Installing/CoreFuncEnd/0", "Starting/CoreFuncStart/0",
                "Starting/ProgramLaunch/1", "Starting/StartWindow/2", "Starting/CoreFuncEnd/0"}));
  EXPECT_EQ(FunnelSteps("Keypoint"), (std::vector<std::string>{"null/Start/0", "Starting/Close/0"}));
}

// Panel open (a path typed) -> Installing -> Welcome on 2951, the close mode unchanged:
// closing asks, No keeps the window, Yes closes it from the welcome view.
TEST_F(MainWndWalkTest, NotEnoughSpaceReturnsToWelcomeAndClosingStillAsks) {
  Serve(SignedPackages::Get().SignedProduct());
  packages_->AddFault(kPackagePath, Stall());
  Open();
  ASSERT_TRUE(Click("install_setting"));
  ASSERT_TRUE(Click("install_file_path_edit"));
  host_.PressKey(*wnd_, ui::kKeyEnd);
  host_.TypeText(*wnd_, "2");
  ASSERT_TRUE(Click("install_btn"));  // straight from the open panel
  ASSERT_EQ(MainPage(), 1);
  EXPECT_EQ(Height(), 360);
  // The typed path still names the product: it is the install folder as it is.
  EXPECT_EQ(wnd_->flow()->getInstallFolder(), wnd_->defaultInstallPath() + "2");
  wnd_->PostCustomMessage(install::kMsgNoEnoughSpace, 0);
  ASSERT_TRUE(PumpUntil([&] { return MainPage() == 0; }));
  EXPECT_EQ(SubPage(), 0);
  EXPECT_EQ(Height(), 360);
  EXPECT_TRUE(Shown("install_btn"));
  EXPECT_FALSE(Shown("text_fail_retry"));
  EXPECT_EQ(wnd_->closeMode(), InstallUIMainWnd::CloseMode::kAsk);

  answers_ = {"btn_no"};
  ASSERT_TRUE(Click("closebtn"));
  host_.RunPending();
  EXPECT_TRUE(wnd_->IsVisible());
  EXPECT_FALSE(wnd_->IsClosed());
  answers_ = {"btn_yes"};
  ASSERT_TRUE(Click("closebtn"));
  ASSERT_TRUE(PumpUntil([&] { return host_.QuitRequested(); }));
  EXPECT_FALSE(wnd_->IsVisible());
  EXPECT_EQ(BoxKinds(), (std::vector<int>{install::kBoxNoEnoughSpace, install::kBoxCancel, install::kBoxCancel}));
  EXPECT_EQ(CloseLabel(), "close01");
  Finish();
  const auto other = Ga4Of("Other", {"Time", "CDN", "FlowError", "PackageSize", "Speed", "Cbs"});
  EXPECT_EQ(std::count(other.begin(), other.end(), "SetPath/"), 1) << ::testing::PrintToString(other);
}

// The close step while an install runs, and after its results: one install per case.
struct CloseCase {
  const char* name;
  enum Package { kStalled, kMissing, kSleeper, kProduct } package;
  int64_t advanceAfterInstallStartMs;  // test-clock time once the bar shows 90
  const char* label;
  // The running page has no close button: there the desktop closes the window (the close
  // message itself, without the cancel question). The result views close by their button.
  bool bySystem;
};

class MainWndCloseStepTest : public MainWndWalkTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MainWndCloseStepTest, ClosingReportsWhereTheRunWas) {
  const CloseCase& c = GetParam();
  const std::string product = SignedPackages::Get().SignedProduct();
  switch (c.package) {
    case CloseCase::kStalled: {
      Serve(product);
      packages_->AddFault(kPackagePath, Stall());
      break;
    }
    case CloseCase::kMissing:
      Serve(product);
      packages_->RemoveFile(kPackagePath);
      break;
    case CloseCase::kSleeper:
      Serve(SignedPackages::Get().SignedScript("#!/bin/sh\nsleep 3\nexit 0\n"));
      break;
    case CloseCase::kProduct:
      Serve(product, {{"Downloader_config", "2"}});  // the closing uploads the log
      break;
  }
  Open();
  ASSERT_TRUE(Click("install_btn"));
  switch (c.package) {
    case CloseCase::kStalled:
      ASSERT_TRUE(PumpUntil([&] { return !server_.RequestsTo(kPackagePath).empty(); }));
      break;
    case CloseCase::kMissing:
      ASSERT_TRUE(PumpUntil([&] { return IsFailedView(); }));
      break;
    case CloseCase::kSleeper:
      ASSERT_TRUE(PumpUntil([&] {
        return wnd_->flow()->installDone() == 0 && wnd_->Find<ui::Progress>("install_progress")->GetValue() == 90;
      }));
      host_.AdvanceClock(c.advanceAfterInstallStartMs);
      break;
    case CloseCase::kProduct:
      ASSERT_TRUE(PumpUntil([&] { return IsFinishedView(); }));
      break;
  }
  EXPECT_EQ(wnd_->CurrentCloseStep(), c.label);
  const size_t boxesBefore = BoxKinds().size();
  if (c.bySystem) {
    wnd_->Close(0);
  } else {
    ASSERT_TRUE(Click("closebtn"));
  }
  ASSERT_TRUE(PumpUntil([&] { return host_.QuitRequested(); }));
  EXPECT_EQ(BoxKinds().size(), boxesBefore);  // no question either way
  EXPECT_FALSE(wnd_->IsVisible());
  Finish();
  EXPECT_EQ(CloseLabel(), c.label);
  if (c.package == CloseCase::kProduct) {
    const auto uploads = uploads_->Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].catalogue, "close06");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MainWndCloseStepTest,
    ::testing::Values(CloseCase{"downloading", CloseCase::kStalled, 0, "close02", true},
                      CloseCase{"installing at 90", CloseCase::kSleeper, 0, "close04", true},
                      CloseCase{"installing past 90", CloseCase::kSleeper, 5000, "close03", true},
                      CloseCase{"failed", CloseCase::kMissing, 0, "close05", false},
                      CloseCase{"finished, not started", CloseCase::kProduct, 0, "close06", false}),
    [](const ::testing::TestParamInfo<CloseCase>& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace window::testing
