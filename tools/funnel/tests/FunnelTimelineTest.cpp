// The funnel of a run: what the collectors receive, kept by the test server as it arrives,
// read back as one run's time line.
#include "tools/funnel/FunnelTimeline.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/Platform.h"
#include "telemetry/SingleUserLog.h"
#include "telemetry/tests/TelemetryServer.h"
#include "telemetry/weblog/WebLog.h"
#include "testsupport/Sandbox.h"
#include "tools/testserver/CollectorRoles.h"
#include "tools/testserver/FunnelJournal.h"

namespace funnel {
namespace {

// "step | label | flow error" of the rows of one kind, in order.
std::vector<std::string> RowsOf(const Timeline& timeline, const std::string& kind) {
  std::vector<std::string> out;
  for (const TimelineRow& row : timeline.rows)
    if (row.kind == kind) out.push_back(row.step + " | " + row.label + " | " + row.flowError);
  return out;
}

// Kind and step of every row, so a test can check how funnel and GA4 events interleave in one
// order.
std::vector<std::string> AllRows(const Timeline& timeline) {
  std::vector<std::string> out;
  for (const TimelineRow& row : timeline.rows) out.push_back(row.kind + " " + row.step);
  return out;
}

// EXPECT rather than ASSERT, since gtest's ASSERT cannot return from a function with a value; a
// failed Open is reported and the journal is still returned.
std::shared_ptr<testserver::FunnelJournal> OpenJournal(const std::string& folder) {
  auto journal = std::make_shared<testserver::FunnelJournal>(folder);
  EXPECT_TRUE(journal->Open());
  return journal;
}

// Posts as the installer's analytics library does, for runs of processes other than this one.
class Poster {
 public:
  explicit Poster(int port) : client_("127.0.0.1", port) {}
  void Hit(const std::string& category, const std::string& action, const std::string& label = "") {
    // The hit carries category, action and label as query parameters with an empty body; values
    // are joined without escaping, so every call here passes plain words.
    client_.Post("/g/collect?v=2&cid=1A2B3C&tid=G-TEST123456&ep.qz_category=" + category +
                     "&ep.qz_action=" + action + "&ep.qz_label=" + label + "&en=" + action,
                 "", "application/json; charset=utf-8");
  }
  void Funnel(const std::string& session, const std::string& action) {
    // Each envelope carries its session_id, which the next test uses to tell installer processes
    // apart.
    client_.Post("/collect",
                 "{\"actions\":{\"event_action\":\"" + action +
                     "\",\"event_category\":\"CorePublicModule\",\"event_label\":\"null\",\"event_type\":"
                     "\"Keypoint\"},\"common\":{\"session_id\":\"" + session + "\",\"uid\":\"u\"},\"ts\":1}",
                 "application/json; charset=utf-8");
  }
  // Posts any body as is; the test below sends text that is not JSON, which reads back as a "(not
  // an envelope)" row.
  void Raw(const std::string& body) { client_.Post("/collect", body, "application/json; charset=utf-8"); }

 private:
  httplib::Client client_;
};

TEST(FunnelTimelineTest, AnInstallerRunReadsAsItsEventsInOrderWithTheirFlowErrors) {
  const std::string folder = testsupport::MakeTempDir("funnel");
  // The server keeps what its collectors receive in the journal writing into folder.
  telemetry::testing::TelemetryServer s("", OpenJournal(folder));
  ASSERT_TRUE(s.started);
  telemetry::CSingleUserLog::Options options;
  options.modulePath = "/opt/brindle/Brindle_Setup_ab12.exe";
  telemetry::CSingleUserLog log(options);
  log.SetContext(1000, false, 42, "9.9", "Brindle", "https://dl.test/Brindle_setup.exe",
                 testsupport::MakeTempDir("work"));

  // A launch and a download that finds no network, reported as the window and the install
  // thread report them (queued), then the close (sent at once) with one GA4 hit refused.
  log.AddEvent("CrashRate", "Start", "", false);
  log.AddUserLog_funnel("CorePublicModule", "Start", 0, "null", "null", "Keypoint", false, false);
  log.AddEvent("Download", "1.Launch", "", false);
  // Each pair is an action and its step number, which reads back as "(0)" or "(1)" after the step
  // name.
  for (const auto& [action, step] : {std::pair{"CoreFuncStart", 0}, {"Launch", 1}, {"CoreFuncEnd", 0}})
    log.AddUserLog_funnel("Download", action, step, "null", "BeforeDownload", "CoreFuncEvent", false, false);
  log.AddEvent("Download", "2.DownStart", "", false);
  log.AddUserLog_funnel("Download", "CoreFuncStart", 0, "null", "Downloading", "CoreFuncEvent", false, false);
  log.AddUserLog_funnel("Download", "DownStart", 1, "null", "Downloading", "CoreFuncEvent", false, false);
  // This one GA4 flow error adds four funnel rows in the expectation below, an ErrorReporting row
  // and three FlowError rows, and only the rows carrying DL010 get it as their flow error.
  log.AddEvent("Other", "FlowError", "DL010", false);
  // Lets the queued events go out before the refusal is set, so the close is the only hit refused.
  log.WaitThreadForExit(60000);
  // The GA4 collector answers 500 to one request and then accepts again.
  s.ga4.SetStatus(500, 1);
  log.AddEvent("CrashRate", "Close", "close03", true);
  log.AddUserLog_funnel("CorePublicModule", "Close", 0, "null", "Downloading", "Keypoint", true, false);

  // One process, one session, so everything lands in a single run.
  const auto runs = RunFiles(folder);
  ASSERT_EQ(runs.size(), 1u);
  Timeline timeline;
  ASSERT_TRUE(ReadTimeline(runs[0], &timeline));
  EXPECT_EQ(RowsOf(timeline, "funnel"),
            (std::vector<std::string>{"CorePublicModule / Start |  | ",
                                      "BeforeDownload / CoreFuncStart (0) |  | ",
                                      "BeforeDownload / Launch (1) |  | ",
                                      "BeforeDownload / CoreFuncEnd (0) |  | ",
                                      "Downloading / CoreFuncStart (0) |  | ",
                                      "Downloading / DownStart (1) |  | ",
                                      "ErrorReporting / Error | MainErrorType=DL010 | DL010",
                                      "FlowError / CoreFuncStart (0) |  | ",
                                      "FlowError / DL010 (1) |  | DL010",
                                      "FlowError / CoreFuncEnd (0) |  | ",
                                      "CorePublicModule / Close [Downloading] |  | "}));
  EXPECT_EQ(RowsOf(timeline, "ga4"),
            (std::vector<std::string>{"CrashRate / Start |  | ", "Download / 1.Launch |  | ",
                                      "Download / 2.DownStart |  | ", "Other / FlowError | DL010 | DL010",
                                      "CrashRate / Close | close03 | "}));
  EXPECT_EQ(timeline.undelivered, 1);  // the refused close hit, shown once as it came again
  EXPECT_EQ(timeline.unreadable, 0);
  // The session of the run is the one this process's web log put in its funnel envelopes.
  EXPECT_EQ(timeline.session, telemetry::weblog::WebLog::SessionId());
  // Times are relative to the first row, which is why it is 0 and the rest never decrease.
  EXPECT_EQ(timeline.rows.front().sinceStartMs, 0);
  for (size_t i = 1; i < timeline.rows.size(); ++i)
    EXPECT_LE(timeline.rows[i - 1].sinceStartMs, timeline.rows[i].sinceStartMs) << i;
  // The close came after everything queued had gone.
  EXPECT_EQ(AllRows(timeline).back(), "funnel CorePublicModule / Close [Downloading]");

  const std::string table = FormatTimeline(timeline);
  // 16 is the 11 funnel rows plus the 5 GA4 rows; the refused close hit counts once, not twice.
  EXPECT_NE(table.find("16 events over"), std::string::npos) << table;
  EXPECT_NE(table.find("1 refused and sent again"), std::string::npos) << table;
  bool flowErrorLine = false;
  // Looks for the time column's leading '+' and the flow error code as the last column of that
  // line.
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);)
    if (line.find("FlowError / DL010 (1)") != std::string::npos)
      flowErrorLine = line[0] == '+' && line.size() > 5 && line.substr(line.size() - 5) == "DL010";
  EXPECT_TRUE(flowErrorLine) << table;
}

TEST(FunnelTimelineTest, EachInstallerProcessGetsItsOwnRun) {
  const std::string folder = testsupport::MakeTempDir("funnel");
  auto journal = OpenJournal(folder);
  testserver::TestServer server;
  // Both roles share one journal, so funnel and GA4 events of a process land in the same run file.
  server.AddRole(std::make_unique<testserver::CollectorRole>()).SetJournal(journal);
  auto& ga4 = server.AddRole(std::make_unique<testserver::Ga4Role>());
  ga4.SetJournal(journal);
  ASSERT_TRUE(server.Start());
  Poster post(server.Port());

  // Per the expected rows: A's first hit precedes its funnel start; B's funnel arrives before its
  // own window hits, which still join B; A's late close still goes to A; the refused and resent
  // start shows as one row in C.
  post.Hit("CrashRate", "Start");  // first process
  post.Funnel("A", "Start");
  post.Hit("Download", "1.Launch");
  post.Funnel("B", "Start");  // second process: its funnel overtakes its window start
  post.Hit("CrashRate", "Start");
  post.Hit("Download", "1.Launch");
  post.Funnel("A", "Close");  // the first one closes late
  ga4.SetStatus(500, 1);      // third process: its window start refused once, then sent again
  post.Hit("CrashRate", "Start");
  post.Hit("CrashRate", "Start");
  post.Funnel("C", "Start");
  post.Raw("{broken");

  const auto runs = RunFiles(folder);
  // The folder listing and the journal's own list agree, oldest run first.
  ASSERT_EQ(runs, journal->RunFiles());
  ASSERT_EQ(runs.size(), 3u);
  struct Expected {
    std::string session;
    std::vector<std::string> rows;
    int undelivered;
  };
  const Expected expected[] = {
      {"A",
       {"ga4 CrashRate / Start", "funnel CorePublicModule / Start", "ga4 Download / 1.Launch",
        "funnel CorePublicModule / Close"},
       0},
      {"B", {"funnel CorePublicModule / Start", "ga4 CrashRate / Start", "ga4 Download / 1.Launch"}, 0},
      {"C", {"ga4 CrashRate / Start", "funnel CorePublicModule / Start", "funnel (not an envelope)"}, 1},
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i]);
    Timeline timeline;
    ASSERT_TRUE(ReadTimeline(runs[i], &timeline));
    EXPECT_EQ(timeline.session, expected[i].session);
    EXPECT_EQ(AllRows(timeline), expected[i].rows);
    EXPECT_EQ(timeline.undelivered, expected[i].undelivered);
  }
}

// The server is killed without any shutdown, so every event it answered has to be in the file
// already.
TEST(FunnelTimelineTest, AKilledServerHasKeptEveryEventItAnswered) {
  const std::string folder = testsupport::MakeTempDir("funnel");
  const std::string portFile = testsupport::MakeTempDir("port") + "/port";
  platform::SpawnRequest request;
  request.program = BRINDLE_TESTSERVER;
  request.args = {"--role", "collector", "--role", "ga4", "--funnel-dir", folder, "--port-file", portFile};
  int error = 0;
  auto server = platform::Platform::Current().Spawn(request, &error);
  ASSERT_TRUE(server) << error;
  int port = 0;
  // Polls up to 500 times every 20 ms, about 10 seconds, until the file holds a port number.
  for (int i = 0; i < 500 && port == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port = std::atoi(testsupport::ReadFile(portFile).c_str());
  }
  ASSERT_NE(port, 0);
  Poster post(port);
  post.Hit("CrashRate", "Start");
  // One GA4 hit and 20 funnel posts of session K make the 21 rows expected below.
  for (int i = 0; i < 20; ++i) post.Funnel("K", "Step" + std::to_string(i));
  ASSERT_TRUE(server->Kill());
  ASSERT_EQ(server->Wait(10000), platform::WaitResult::Exited);

  const auto runs = RunFiles(folder);
  ASSERT_EQ(runs.size(), 1u);
  Timeline timeline;
  ASSERT_TRUE(ReadTimeline(runs[0], &timeline));
  ASSERT_EQ(timeline.rows.size(), 21u);
  // The last post is the last row, so nothing answered before the kill was lost.
  EXPECT_EQ(timeline.rows.back().step, "CorePublicModule / Step19");
  EXPECT_EQ(timeline.unreadable, 0);
}

}  // namespace
}  // namespace funnel
