#include "telemetry/SingleUserLog.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "core/Vocabulary.h"
#include "core/testing/LogCapture.h"
#include "platform/Platform.h"
#include "telemetry/tests/TelemetryServer.h"
#include "telemetry/weblog/Exports.h"
#include "telemetry/weblog/WebLog.h"

namespace telemetry {
namespace {

using testing::TelemetryServer;
namespace v = vocab;

Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

// "category/action/step" of each funnel envelope the collector got, in order.
std::vector<std::string> FunnelSteps(const TelemetryServer& s) {
  std::vector<std::string> out;
  for (const auto& r : s.server.RequestsTo("/collect")) {
    const Json::Value actions = Parse(r.body)["actions"];
    std::string text = actions["event_category"].asString() + "/" + actions["event_action"].asString();
    if (actions.isMember("func_step")) text += "/" + std::to_string(actions["func_step"].asInt());
    if (actions.isMember("MainErrorType")) text += "/" + actions["MainErrorType"].asString();
    out.push_back(text);
  }
  return out;
}

using testserver::QueryValue;

CSingleUserLog::Options TestOptions() {
  CSingleUserLog::Options options;
  options.modulePath = "/opt/brindle/Brindle_Setup_ab12.exe";
  return options;
}

class UserLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.started);
    workFolder = testsupport::MakeTempDir("work");
    log = std::make_unique<CSingleUserLog>(TestOptions());
    log->SetContext(1000, false, 42, "9.9", "Brindle", "https://dl.test/Brindle_setup.exe", workFolder);
  }
  void Drain() { log->WaitThreadForExit(60000); }

  TelemetryServer s;
  std::string workFolder;
  std::unique_ptr<CSingleUserLog> log;
};

TEST_F(UserLogTest, QueuedHitThatAlwaysFailsIsSentFourTimesAndLoggedTwice) {
  core::testing::LogCapture capture;
  s.ga4.SetStatus(200);  // GA4 success is 204 only
  EXPECT_EQ(log->AddEvent(v::category::kOther, v::action::kSetPath, "", false), 0);
  Drain();
  EXPECT_EQ(s.Count("/g/collect"), 4u);
  EXPECT_EQ(capture.startingWith("send ga4 fail in ga4 queue"),
            std::vector<std::string>(2, "send ga4 fail in ga4 queue, retry is max, retcode = -1, Other###SetPath"));
}

TEST_F(UserLogTest, QueuedFunnelThatAlwaysFailsLogsWithoutCategory) {
  core::testing::LogCapture capture;
  s.collector.SetStatus(500);
  log->AddUserLog_funnelPair(false, false, v::category::kDownload, v::action::kSliceDownloadStart, "", "");
  Drain();
  EXPECT_EQ(s.Count("/collect"), 4u);
  EXPECT_EQ(capture.startingWith("send funnel fail"),
            std::vector<std::string>(2, "send funnel fail in funnel queue, retry is max, retcode = 300, ###"));
}

TEST_F(UserLogTest, WaitingReportsSendOnTheCallersThreadUpToThreeTimes) {
  core::testing::LogCapture capture;
  s.ga4.SetStatus(500, 1);
  EXPECT_EQ(log->AddEvent(v::category::kOther, v::action::k32bitStartupForbided, "", true), 0);
  EXPECT_EQ(s.Count("/g/collect"), 2u);  // already sent when the call returns

  s.ga4.SetStatus(200);
  EXPECT_EQ(log->AddEvent(v::category::kCrashRate, v::action::kClose, "close03", true), -1);
  EXPECT_EQ(s.Count("/g/collect"), 5u);
  EXPECT_TRUE(capture.contains("send ga4 fail, bWait = true, retry is max, retcode = -1, CrashRate###Close"));

  s.collector.SetStatus(503);
  EXPECT_EQ(log->AddUserLog_funnel(v::category::kCorePublicModule, v::action::kClose, 0, v::label::kNull,
                                   v::coreFunc::kStarting, v::eventType::kKeypoint, true, false),
            303);
  EXPECT_EQ(s.Count("/collect"), 3u);
  EXPECT_TRUE(capture.contains("send funnel fail, bWait = true, retry is max, retcode = 303, CorePublicModule###Close"));
}

TEST_F(UserLogTest, FlowErrorsMirrorIntoTheFunnelInOrder) {
  log->AddEvent(v::category::kOther, v::action::kFlowError, v::flow::kInstallTimedOut, false);
  log->AddEvent(v::category::kOther, v::action::kFlowError, v::flow::kMd5FailedSignatureOk, false);
  Drain();
  EXPECT_EQ(FunnelSteps(s), (std::vector<std::string>{
                                "ErrorReporting/Error/DL016", "Download/CoreFuncStart/0", "Download/DL016/1",
                                "ErrorReporting/Error/DL013", "Download/DL013/2"}));
  auto hits = s.server.RequestsTo("/g/collect");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(QueryValue(hits[0].query, "ep.qz_label"), "DL016");
  EXPECT_EQ(QueryValue(hits[1].query, "en"), "FlowError");
  // every mirrored funnel event belongs to "FlowError"
  for (const auto& r : s.server.RequestsTo("/collect")) {
    Json::Value actions = Parse(r.body)["actions"];
    if (actions["event_category"].asString() == "Download") {
      EXPECT_EQ(actions["core_func_name"].asString(), "FlowError");
    }
  }
}

TEST_F(UserLogTest, CloseAfterAFlowErrorSendsCoreFuncEndBeforeTheCloseHit) {
  log->AddEvent(v::category::kCrashRate, v::action::kClose, "close01", true);
  EXPECT_EQ(s.Count("/collect"), 0u);  // no flow error yet: no end event

  log->AddEvent(v::category::kOther, v::action::kFlowError, v::flow::kNoNetwork, false);
  ASSERT_TRUE(s.server.WaitForRequests(1 + 1 + 3, 20000));  // close, flow error hit, 3 funnel records
  s.server.ClearRequests();
  log->AddEvent(v::category::kCrashRate, v::action::kClose, "close05", true);
  auto all = s.server.Requests();
  ASSERT_EQ(all.size(), 2u);  // both waiting: sent before AddEvent returned
  EXPECT_EQ(all[0].path, "/collect");
  EXPECT_EQ(Parse(all[0].body)["actions"]["event_action"].asString(), "CoreFuncEnd");
  EXPECT_EQ(all[1].path, "/g/collect");
  EXPECT_EQ(QueryValue(all[1].query, "ep.qz_label"), "close05");
}

TEST_F(UserLogTest, HitCarriesRunDimensions) {
  log->AddEvent(v::category::kDownload, v::action::kGa4Launch, "a b/\xE4\xB8\xAD", false);
  Drain();
  auto hits = s.server.RequestsTo("/g/collect");
  ASSERT_EQ(hits.size(), 1u);
  const std::string& q = hits[0].query;
  EXPECT_EQ(q.rfind("v=2&cid=", 0), 0u);
  EXPECT_EQ(QueryValue(q, "tid"), "G-TEST123456");
  EXPECT_EQ(QueryValue(q, "ep.qz_productname"), "Downloader");
  EXPECT_EQ(QueryValue(q, "ep.qz_productversion"), "1.0.0.1");
  EXPECT_EQ(QueryValue(q, "ep.qz_label"), "a%20b%2f%e4%b8%ad");
  EXPECT_EQ(QueryValue(q, "en"), "1.Launch");
  EXPECT_EQ(QueryValue(q, "ep.cd2"), "SEO");
  EXPECT_EQ(QueryValue(q, "ep.cd3"), "1000");
  EXPECT_EQ(QueryValue(q, "ep.cd4"), "Brindle");
  EXPECT_EQ(QueryValue(q, "ep.cd8"), "1");
  EXPECT_LT(q.find("&ep.qz_label="), q.find("&en="));
  EXPECT_LT(q.find("&en="), q.find("&ep.cd1="));

  const std::string longLabel(3000, 'x');  // long labels are sent whole
  EXPECT_EQ(log->SendGA4Event("Other", "CDNInfor", longLabel), 0);
  EXPECT_EQ(QueryValue(s.server.RequestsTo("/g/collect").at(1).query, "ep.qz_label"), longLabel);
}

TEST_F(UserLogTest, KitFlagAndChinaSite) {
  log->SetContext(93, true, 42, "", "Brindle", "https://dl.test/Brindle_setup.exe", workFolder);
  EXPECT_EQ(log->SendGA4Event("Other", "SetPath", ""), 0);
  const std::string q = s.server.RequestsTo("/g/collect").at(0).query;
  EXPECT_EQ(QueryValue(q, "ep.cd2"), "CN");
  EXPECT_EQ(QueryValue(q, "ep.cd3"), "Brindle-CN-Store");  // from the shipped example table
  EXPECT_EQ(QueryValue(q, "ep.cd8"), "0");
}

TEST_F(UserLogTest, FunnelDocumentsCarryRunFactsAndTheWindowsOnes) {
  struct Window : FunnelWindow {
    std::string ProductVersion() const override { return "5.2.1"; }
    int LanguageIndex() const override { return 2; }
  } window;
  log->AddUserLog_funnel(v::category::kDownload, v::action::kLaunch, 1, v::label::kNull, v::coreFunc::kBeforeDownload,
                         v::eventType::kCoreFunc, true, false);
  log->SetMainWindow(&window);
  log->AddUserLog_funnel(v::category::kDownload, v::action::kLaunch, 1, v::label::kNull, v::coreFunc::kBeforeDownload,
                         v::eventType::kCoreFunc, true, false);
  log->SetMainWindow(nullptr);
  auto posts = s.server.RequestsTo("/collect");
  ASSERT_EQ(posts.size(), 2u);
  const Json::Value before = Parse(posts[0].body)["common"], after = Parse(posts[1].body)["common"];
  EXPECT_EQ(before["product_version"].asString(), "");
  EXPECT_EQ(before["tools_lang"].asString(), "");
  EXPECT_EQ(after["product_version"].asString(), "5.2.1");
  EXPECT_EQ(after["tools_lang"].asString(), "zh-cn");
  EXPECT_EQ(after["cross_end_id"].asString(), "ab12");
  EXPECT_EQ(after["rnclid"].asString(), "ab12");
  EXPECT_EQ(after["tools_version"].asString(), "1.0.0.1");
  EXPECT_EQ(after["pid"].asInt(), 42);
  EXPECT_EQ(after["is_new"].asInt(), 1);
}

TEST_F(UserLogTest, GaLogOnFirstAndSecondRunOfTheDay) {
  EXPECT_TRUE(log->isNew());
  log->AddUserLog_funnelPair(true, false, "Download", "SliceDownloadStart", "", "");
  Json::Value stored = Parse(testsupport::ReadFile(workFolder + "/galog.json"));
  EXPECT_EQ(stored["version"].asString(), "1.0.0.1");
  EXPECT_TRUE(stored["year"].isInt());

  CSingleUserLog second(TestOptions());
  second.SetContext(1000, false, 42, "", "Brindle", "", workFolder);
  EXPECT_FALSE(second.isNew());
  second.AddUserLog_funnelPair(true, false, "Download", "SliceDownloadStart", "", "");
  auto posts = s.server.RequestsTo("/collect");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(Parse(posts[1].body)["common"]["is_new"].asInt(), 0);
}

TEST_F(UserLogTest, RegistersAsTheProcessReporter) {
  EXPECT_EQ(&core::CurrentReporter(), log.get());
  core::CurrentReporter().AddUserLog_funnelPair(true, false, "Download", "DownloadEnvReady", "", "");
  EXPECT_EQ(s.Count("/collect"), 1u);
  log.reset();
  EXPECT_NE(&core::CurrentReporter(), nullptr);
  EXPECT_EQ(core::CurrentReporter().AddEvent("Other", "SetPath", "", true), -1);  // dropped, not sent
  EXPECT_EQ(s.Count("/g/collect"), 0u);
}

TEST(UserLogAutoRun, ReturnsMinus99AndSendsNothing) {
  TelemetryServer s("[Settings]\nAutoRun=1\n");
  ASSERT_TRUE(s.started);
  CSingleUserLog log(TestOptions());
  EXPECT_FALSE(log.SenderRunning());
  EXPECT_EQ(log.AddEvent("Other", "FlowError", "DL016", true), -99);
  EXPECT_EQ(log.AddEvent("Download", "1.Launch", "", false), -99);
  EXPECT_EQ(log.AddUserLog_funnel("Download", "Launch", 1, "null", "BeforeDownload", "CoreFuncEvent", true, false),
            -99);
  EXPECT_EQ(log.AddUserLog_funnelPair(false, false, "Download", "DownloadEnvReady", "", ""), -99);
  EXPECT_EQ(log.SendGA4Event("Other", "SetPath", ""), -99);
  EXPECT_EQ(log.QueuedGa4() + log.QueuedFunnel(), 0u);
  EXPECT_TRUE(log.WaitThreadForExit(0));
  EXPECT_FALSE(s.server.WaitForRequests(1, 200));
}

TEST(UserLogNoAnalytics, WaitingReportsGiveMinus1AndQueuedOnesAreDropped) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  CSingleUserLog::Options options = TestOptions();
  options.createAnalytics = [] { return nullptr; };
  CSingleUserLog log(options);
  EXPECT_EQ(log.AddEvent("Other", "SetPath", "", true), -1);
  EXPECT_EQ(log.AddEvent("Other", "SetPath", "", false), 0);
  log.WaitThreadForExit(10000);
  EXPECT_FALSE(log.SenderRunning());
  EXPECT_EQ(log.QueuedGa4(), 0u);
  EXPECT_EQ(s.server.Requests().size(), 0u);
}

// A WebLog whose GA4 sends block until the test lets them go, and which tells when it dies.
class HeldWebLog : public weblog::WebLog {
 public:
  struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool sending = false, release = false, destroyed = false;
  };
  explicit HeldWebLog(std::shared_ptr<Gate> gate) : WebLog(testsupport::MakeTempDir()), gate_(std::move(gate)) {}
  ~HeldWebLog() override {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->destroyed = true;
    gate_->cv.notify_all();
  }
  int SendGa4Hit(const std::string&) override {
    std::unique_lock<std::mutex> lock(gate_->mutex);
    gate_->sending = true;
    gate_->cv.notify_all();
    gate_->cv.wait(lock, [this] { return gate_->release; });
    return 0;
  }

 private:
  std::shared_ptr<Gate> gate_;
};

TEST(UserLogTeardown, AnalyticsObjectOutlivesASendInFlight) {
  auto gate = std::make_shared<HeldWebLog::Gate>();
  CSingleUserLog::Options options = TestOptions();
  options.createAnalytics = [gate] { return new HeldWebLog(gate); };
  options.destroyAnalytics = [](weblog::WebLog* log) { delete log; };
  auto log = std::make_unique<CSingleUserLog>(options);
  log->AddEvent("Other", "SetPath", "", false);
  {
    std::unique_lock<std::mutex> lock(gate->mutex);
    ASSERT_TRUE(gate->cv.wait_for(lock, std::chrono::seconds(20), [&] { return gate->sending; }));
  }
  log->WaitThreadForExit(50);  // runs out: the sender is still in its send
  EXPECT_TRUE(log->SenderRunning());
  log->Teardown();
  {
    std::lock_guard<std::mutex> lock(gate->mutex);
    EXPECT_FALSE(gate->destroyed);  // still in use by the sender
    gate->release = true;
    gate->cv.notify_all();
  }
  {
    std::unique_lock<std::mutex> lock(gate->mutex);
    EXPECT_TRUE(gate->cv.wait_for(lock, std::chrono::seconds(20), [&] { return gate->destroyed; }));
  }
  log.reset();  // joins the sender, which has ended
}

TEST(UserLogLoad, ThousandsOfReportsFromSeveralThreadsLoseNothing) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  CSingleUserLog log(TestOptions());
  log.SetContext(1000, false, 1, "", "Brindle", "", testsupport::MakeTempDir("work"));
  constexpr int kThreads = 4, kEach = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string label = std::to_string(t) + "-" + std::to_string(i);
        EXPECT_EQ(log.AddEvent("Other", "DownloadTime", label.c_str(), false), 0);
        if (i % 2 == 0) {
          EXPECT_EQ(log.AddUserLog_funnelPair(false, false, "Download", "SliceDownloading", "n", label), 0);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const size_t hits = kThreads * kEach, funnels = kThreads * kEach / 2;
  ASSERT_TRUE(s.server.WaitForRequests(hits + funnels, 240000));
  // Queues drained: the sender ends at once when asked, without sleeping out its idle turn.
  log.WaitThreadForExit(5000);
  EXPECT_FALSE(log.SenderRunning());
  EXPECT_EQ(s.Count("/g/collect"), hits);
  EXPECT_EQ(s.Count("/collect"), funnels);
  std::set<std::string> labels;
  for (const auto& r : s.server.RequestsTo("/g/collect")) labels.insert(QueryValue(r.query, "ep.qz_label"));
  EXPECT_EQ(labels.size(), hits);  // each report once
}

}  // namespace
}  // namespace telemetry

namespace telemetry {
namespace {

TEST(UserLogProcess, EndsOnceItsQueuesAreDrained) {
  TelemetryServer s;
  ASSERT_TRUE(s.started);
  int error = 0;
  auto child = platform::Platform::Current().Spawn(
      {TELEMETRY_EXIT_PROBE, {"3", "200", testsupport::MakeTempDir("work")}, ""}, &error);
  ASSERT_NE(child, nullptr) << error;
  ASSERT_TRUE(s.server.WaitForRequests(2 * 3 * 200, 240000));
  // Everything arrived: the child has nothing left but to end (bounded, not timed).
  ASSERT_EQ(child->Wait(10000), platform::WaitResult::Exited);
  EXPECT_EQ(child->ExitCode(), 0);
  EXPECT_EQ(s.Count("/g/collect"), 600u);
  EXPECT_EQ(s.Count("/collect"), 600u);
}

TEST(UserLogProcess, ExportsItsCFunctions) {
  for (const char* name : {"CreateExportObj", "DestroyExportObj", "NSISLog"})
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

}  // namespace
}  // namespace telemetry
