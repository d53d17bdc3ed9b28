/*
 * Tests for the task manager. It probes the remote length through redirects with up to five
 * attempts, cuts the file into 4 MiB tasks, and reports CDN headers seen by the probe. It also
 * saves and reloads the task-info XML that a resumed download starts from. generateDownloadTask
 * probes and tiles. saveDownloadTask writes the XML. loadDownloadTask reads it back, checks it
 * against a new probe and the local file, and deletes both files to start fresh when they do not
 * fit. ForgetContentLengths clears the per-process length memo, so the next load must probe again
 * as a new process would.
 */
#include "download/CDownloadTaskManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "download/TaskInfoFile.h"
#include "download/tests/EngineFixture.h"

namespace download::testing {
namespace {

using Tiling = std::vector<std::pair<int64_t, int64_t>>;

// Lists (StartPos, EndPos) in allTasks order, so the whole tiling is compared at once.
Tiling TilesOf(const CDownloadTaskManager& m) {
  Tiling out;
  for (const CTask* t : m.allTasks()) out.emplace_back(t->StartPos, t->EndPos);
  return out;
}

class TaskManagerTest : public EngineTest {};

TEST_F(TaskManagerTest, CutsTheFileIntoFourMiBTasksTheLastEndingOnTheLength) {
  // Tiles are 4194304 bytes, and the last one ends on the length itself and absorbs any remainder.
  // For example, 10485760 is 2.5 tiles, so it gives two: 0-4194303 and 4194304-10485760. Below one
  // tile, 1000 bytes gives a single task 0-1000.
  struct Case {
    int64_t size;
    Tiling tiles;
  } cases[] = {
      {1000, {{0, 1000}}},
      {8388608, {{0, 4194303}, {4194304, 8388608}}},
      {10485760, {{0, 4194303}, {4194304, 10485760}}},
      {12582912, {{0, 4194303}, {4194304, 8388607}, {8388608, 12582912}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string path = "/f" + std::to_string(c.size);
    Serve(path, static_cast<size_t>(c.size));
    CDownloadTaskManager m(server_.Url(path), Local("f"), Local("f.xml"));
    ASSERT_EQ(m.generateDownloadTask(0, "Download"), kDownloadSuccess);
    EXPECT_EQ(TilesOf(m), c.tiles);
    EXPECT_EQ(m.ContentLength(), c.size);
    EXPECT_EQ(m.waitingTasks().size(), c.tiles.size());
    const CTask* last = m.allTasks().back();
    // Task ids count from 1, so the last id equals the number of tasks. Every new task starts with
    // DownloadedPos at StartPos.
    EXPECT_EQ(last->TaskId.load(), static_cast<int>(c.tiles.size()));
    EXPECT_EQ(last->DownloadedPos.load(), last->StartPos);
  }
  // The summary has one slot per probe attempt; here the first attempt succeeded and the other
  // four are Null.
  EXPECT_EQ(reporter_.events().back(), "Other/Download/Success/Null/Null/Null/Null");
  EXPECT_TRUE(log_.contains(" GetSize: Download, Success/Null/Null/Null/Null"));
}

TEST_F(TaskManagerTest, FollowsRedirectsToTheUrlThatAnswers) {
  Serve("/real.bin", 5000);
  host_->AddRedirect("/start", "/hop");
  host_->AddRedirect("/hop", "/real.bin");
  CDownloadTaskManager m(server_.Url("/start"), Local("f"), Local("f.xml"));
  // An empty label: the reporter gets no events, as checked below.
  ASSERT_EQ(m.generateDownloadTask(0, ""), kDownloadSuccess);
  // Tasks carry the URL that answered, and the length memo is keyed by that URL.
  EXPECT_EQ(m.allTasks().at(0)->RemotePath, server_.Url("/real.bin"));
  EXPECT_EQ(FindContentLength(server_.Url("/real.bin")), 5000);
  EXPECT_TRUE(reporter_.events().empty());  // no label, no summary
}

// Each summary slot holds the curl code of one of five attempts: 0 when the server answered but
// gave no length, 47 for the redirect loop.
TEST_F(TaskManagerTest, FailedProbesGiveSixOrThirteenAfterFiveAttempts) {
  host_->AddRedirect("/loop1", "/loop2");
  host_->AddRedirect("/loop2", "/loop1");
  struct Case {
    std::string path;
    EnumErrorCode result;
    std::string summary;
  } cases[] = {
      {"/missing", kNoRemoteLength, "error:0/error:0/error:0/error:0/error:0"},
      {"/loop1", kTooManyRedirects, "error:47/error:47/error:47/error:47/error:47"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CDownloadTaskManager m(server_.Url(c.path), Local("f"), Local("f.xml"));
    EXPECT_EQ(m.generateDownloadTask(0, "Download"), c.result);
    // A failed probe creates no tasks.
    EXPECT_TRUE(m.allTasks().empty());
    EXPECT_EQ(reporter_.events().back(), "Other/Download/" + c.summary);
  }
  EXPECT_EQ(log_.startingWith(" [Error]: Get ContentLength Fail, tried 5 times").size(), 2u);
}

TEST_F(TaskManagerTest, ReportsCdnHeadersSeenByTheProbe) {
  // The fourth argument sets three CDN headers. /cf sets only the first two, /xc only the third.
  Serve("/cf", 5000, 1, {"7f1c2e3d4b5a6978-FRA", "HIT", ""});
  Serve("/xc", 5000, 1, {"", "", "HIT from edge-3"});
  CURLcode code;
  std::string cdn;
  CDownloadTaskManager cf(server_.Url("/cf"), Local("a"), Local("a.xml"));
  EXPECT_EQ(cf.getContentLength(code, cdn), 5000);
  // Only the third header is returned through cdn. The first two are reported as one event that
  // joins the text after the dash in the first header with the second.
  EXPECT_EQ(cdn, "");
  CDownloadTaskManager xc(server_.Url("/xc"), Local("b"), Local("b.xml"));
  EXPECT_EQ(xc.getContentLength(code, cdn), 5000);
  EXPECT_EQ(cdn, "HIT from edge-3");
  EXPECT_EQ(reporter_.events(), (std::vector<std::string>{"Download/3.CDNStatus/FRA/ HIT",
                                                          "Download/3.CDNStatus/HIT from edge-3"}));
  // The memo answers the second time without a request.
  size_t before = server_.Requests().size();
  // The memo answers the probe, so the server sees no new request.
  EXPECT_EQ(xc.getContentLength(code, cdn), 5000);
  EXPECT_EQ(server_.Requests().size(), before);
}

class TaskInfoTest : public EngineTest {
 protected:
  // Writes a task-info file for a `size`-byte remote file at /pkg, with the first task
  // finished and the local file holding its bytes.
  void WriteResumeState(int64_t size, int64_t fileBytes) {
    // Marks the first task finished with RequestTimes 7, so the reset to 0 on load is visible. The
    // local file gets fileBytes bytes, which the load compares with the bytes the tasks claim.
    CDownloadTaskManager m(server_.Url("/pkg"), Local("pkg"), Local("pkg.xml"));
    ASSERT_EQ(m.generateDownloadTask(0, ""), kDownloadSuccess);
    CTask* first = m.allTasks()[0];
    first->DownloadedPos = first->EndPos;
    first->endByteWritten = true;
    first->TaskStatus = CTask::kFinished;
    first->RequestTimes = 7;
    m.saveDownloadTask();
    testsupport::WriteFile(Local("pkg"), std::string(static_cast<size_t>(fileBytes), 'x'));
    ForgetContentLengths();
  }
};

TEST_F(TaskInfoTest, ResumesAFittingFileWithCountsReset) {
  Serve("/pkg", 3 * 4194304);
  WriteResumeState(3 * 4194304, 4194304);
  CDownloadTaskManager m(server_.Url("/pkg"), Local("pkg"), Local("pkg.xml"));
  // The finished task goes to the taken list, and the other two wait.
  ASSERT_EQ(m.loadDownloadTask(0, "Download"), kDownloadSuccess);
  EXPECT_TRUE(log_.contains(" Load tasks from file success!"));
  ASSERT_EQ(m.allTasks().size(), 3u);
  EXPECT_EQ(m.takenTasks().size(), 1u);    // the finished one is never handed out
  EXPECT_EQ(m.waitingTasks().size(), 2u);
  for (const CTask* t : m.allTasks()) EXPECT_EQ(t->RequestTimes.load(), 0);
  EXPECT_TRUE(m.allTasks()[0]->isComplete());
  auto pairs = reporter_.reports();
  ASSERT_FALSE(pairs.empty());
  EXPECT_EQ(pairs.back().action, "ResumUpload");
  // One probe compares the stored length with the server's; no body was fetched.
  auto asked = server_.RequestsTo("/pkg");
  // Two HEAD-style probes and no GET: resuming fetches no body.
  ASSERT_EQ(asked.size(), 2u);  // WriteResumeState's probe and the check's
  EXPECT_EQ(asked[1].method, "HEAD");
  // Once checked, the length is remembered for the rest of the process.
  EXPECT_EQ(FindContentLength(server_.Url("/pkg")), 3 * 4194304);
}

// In every case the load still succeeds, but it deletes the local file and the XML and leaves all
// tasks kNew. A length that no longer matches or an unreadable file reports DL025; tasks that do
// not tile the file, or a local file that does not back them, report DL026.
TEST_F(TaskInfoTest, StaleOrForeignFilesAreDeletedAndTheDownloadStartsAfresh) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* flowError;  // nullptr: none reported
  } cases[] = {
      {"size changed", [&] { Serve("/pkg", 2 * 4194304); }, "DL025"},
      {"torn", [&] { testsupport::WriteFile(Local("pkg.xml"), "<TaskInfo><TasksCount>3</Tas"); }, "DL025"},
      {"not tiling",
       [&] {
         std::string xml = testsupport::ReadFile(Local("pkg.xml"));
         auto at = xml.find("<StartPos>4194304</StartPos>");
         // 28 is the length of the replaced element. The second task now starts 304 bytes early,
         // 4194304 - 4194000, and overlaps the first.
         xml.replace(at, 28, "<StartPos>4194000</StartPos>");
         testsupport::WriteFile(Local("pkg.xml"), xml);
       },
       "DL026"},
      {"local file shorter than claimed", [&] { testsupport::WriteFile(Local("pkg"), "short"); }, "DL026"},
      {"local file gone", [&] { std::filesystem::remove(Local("pkg")); }, "DL026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Served again in each case because "size changed" leaves a shorter file behind.
    Serve("/pkg", 3 * 4194304);
    WriteResumeState(3 * 4194304, 4194304);
    c.spoil();
    // The flow error must be the first event after the spoiling.
    size_t eventsBefore = reporter_.events().size();
    CDownloadTaskManager m(server_.Url("/pkg"), Local("pkg"), Local("pkg.xml"));
    ASSERT_EQ(m.loadDownloadTask(0, ""), kDownloadSuccess);
    EXPECT_FALSE(std::filesystem::exists(Local("pkg")));
    EXPECT_FALSE(std::filesystem::exists(Local("pkg.xml")));
    for (const CTask* t : m.allTasks()) EXPECT_EQ(t->TaskStatus.load(), CTask::kNew);
    auto events = reporter_.events();
    ASSERT_GT(events.size(), eventsBefore);
    EXPECT_EQ(events[eventsBefore], std::string("Other/FlowError/") + c.flowError);
    EXPECT_TRUE(log_.contains(" taskinfo file error"));
  }
}

TEST_F(TaskInfoTest, WritesTheDocumentInItsOrderAndNeverLeavesATornFile) {
  Serve("/pkg", 5000);
  CDownloadTaskManager m(server_.Url("/pkg"), Local("pkg"), Local("pkg.xml"));
  ASSERT_EQ(m.generateDownloadTask(0, ""), kDownloadSuccess);
  m.saveDownloadTask();
  std::string xml = testsupport::ReadFile(Local("pkg.xml"));
  const char* order[] = {"<TaskInfo>",  "<TasksCount>1</TasksCount>", "<ContentLength>5000</ContentLength>",
                         "<DownloadTime>0</DownloadTime>", "<Task>", "<StartPos>0</StartPos>",
                         "<EndPos>5000</EndPos>", "<DownloadedPos>0</DownloadedPos>", "<RemotePath>",
                         "<LocalPath>", "<TaskStatus>0</TaskStatus>", "<TaskId>1</TaskId>",
                         "<RequestTimes>0</RequestTimes>"};
  size_t at = 0;
  // Each search starts at the last match, so every element must come after the one before it.
  for (const char* element : order) {
    size_t found = xml.find(element, at);
    ASSERT_NE(found, std::string::npos) << element << "\n" << xml;
    at = found;
  }
  // A save leaves no pkg.xml.part beside the file.
  EXPECT_FALSE(std::filesystem::exists(Local("pkg.xml.part")));
  // An unwritable place leaves the old file as it was.
  std::filesystem::create_directory(Local("blocked.xml"));
  TaskInfo info;
  EXPECT_FALSE(WriteTaskInfoFile(Local("blocked.xml"), info));
  EXPECT_TRUE(std::filesystem::is_directory(Local("blocked.xml")));
}

}  // namespace
}  // namespace download::testing
