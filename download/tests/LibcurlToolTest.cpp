/*
 * Tests CLibcurlTool on its own: the log line figureError writes for each curl code, a tool
 * without a curl handle, header and body callbacks driven through a CDownloadThread that is never
 * started, and the size probe against the loopback test server. SegmentTest gives each case a
 * fresh local file and a fresh CTask, so the checks on DownloadedPos and on the file's bytes start
 * from nothing.
 */
#include "download/CLibcurlTool.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <chrono>
#include <cstring>

#include "download/CDownloadThread.h"
#include "download/CTask.h"
#include "download/tests/EngineFixture.h"
#include "platform/Platform.h"

namespace download::testing {
namespace {

TEST(FigureError, WritesTheLineOfEachCodeAndANumberForTheRest) {
  struct Case {
    CURLcode code;
    const char* text;
  } cases[] = {
      {CURLE_UNSUPPORTED_PROTOCOL, " ProtoControl Unsupport!"},
      {CURLE_COULDNT_CONNECT, " Curl Connect Server Error"},
      {CURLE_PARTIAL_FILE, " 服务器返回文件大小非法"},
      {CURLE_WRITE_ERROR, " 接收数据错误"},
      {CURLE_OPERATION_TIMEDOUT, " Curl Time out"},
      {CURLE_RANGE_ERROR, " 请求的数据范围错误"},
      {CURLE_OK, " Curl Else Error: 0"},
      {CURLE_TOO_MANY_REDIRECTS, " Curl Else Error: 47"},
  };
  core::testing::LogCapture log;
  for (const Case& c : cases) CLibcurlTool::figureError(c.code);
  // Each call writes exactly one log line, in call order.
  ASSERT_EQ(log.lines().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(log.lines()[i], cases[i].text);
}

TEST(FigureError, NullHandleFailsEveryRequestWithoutATransfer) {
  core::testing::LogCapture log;
  // Built with false, the tool has no curl handle, so both httpGet forms fail with
  // CURLE_FAILED_INIT before any connection.
  CLibcurlTool tool(false);
  std::string body;
  ProbeAnswer answer;
  EXPECT_EQ(tool.httpGet("http://127.0.0.1:1/", body), CURLE_FAILED_INIT);
  EXPECT_EQ(tool.httpGet("http://127.0.0.1:1/", answer), CURLE_FAILED_INIT);
  EXPECT_TRUE(log.contains(" curl easy init fail !!!"));
}

// A worker that is never started: the callbacks only need its task, file and answer.
class SegmentTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    OpenFile();
  }
  void TearDown() override {
    thread_.reset();
    EngineTest::TearDown();
  }
  // Gives the worker a task for bytes [start, end] of a file of `length`.
  CTask& Task(int64_t start, int64_t end, int64_t length) {
    task_ = std::make_unique<CTask>();
    task_->TaskId = 2;
    task_->StartPos = start;
    task_->EndPos = end;
    // DownloadedPos starts at StartPos, so a segment's progress is counted from its first byte.
    task_->DownloadedPos = start;
    task_->ContentLength = length;
    task_->RemotePath = server_.Url("/pkg");
    thread_->doTask(task_.get());  // stores the task; the thread itself never runs
    return *task_;
  }
  size_t Header(const std::string& line) {
    // Copied because HeaderCallback takes a writable buffer; it returns the bytes it accepts, and
    // 0 rejects the header.
    std::string copy = line;
    return CLibcurlTool::HeaderCallback(copy.data(), 1, copy.size(), thread_.get());
  }
  // A fresh, empty local file and a worker that writes into it.
  void OpenFile() {
    // Dropping the old worker first releases its share of the previous file before that file is
    // removed and reopened.
    thread_.reset();
    std::filesystem::remove(Local("seg.bin"));
    int error = 0;
    std::shared_ptr<platform::PositionalFile> file = platform::Platform::Current().OpenPositionalFile(Local("seg.bin"), &error);
    ASSERT_NE(file, nullptr) << error;
    thread_ = std::make_unique<CDownloadThread>(file);
  }
  std::string FileBytes() {
    return testsupport::ReadFile(Local("seg.bin"));
  }

  std::unique_ptr<CDownloadThread> thread_;
  std::unique_ptr<CTask> task_;
};

TEST_F(SegmentTest, CdnHeadersBuildTheTraceInEitherOrder) {
  for (bool rayFirst : {true, false}) {
    SCOPED_TRACE(rayFirst);
    CTask& task = Task(0, 99, 12345);
    // From this CF-RAY value the trace takes FRA, and with the cache status HIT it reads FRA/HIT
    // whichever header comes first.
    if (rayFirst) Header("CF-RAY: 7f1c2e3d4b5a6978-FRA\r\n");
    Header("CF-Cache-Status: HIT\r\n");
    if (!rayFirst) Header("CF-RAY: 7f1c2e3d4b5a6978-FRA\r\n");
    EXPECT_EQ(task.CdnTrace, "FRA/HIT");
  }
  // A trace equal to the probe's cache result is dropped.
  CTask& task = Task(0, 99, 12345);
  task.CdnResult = "HIT";
  Header("CF-Cache-Status: HIT\r\n");
  EXPECT_EQ(task.CdnTrace, "");
}

TEST_F(SegmentTest, ContentRangeTotalMustMatchTheRemoteLength) {
  struct Case {
    int64_t length;
    const char* line;
    bool accepted;
    const char* logPrefix;
  } cases[] = {
      {12345, "Content-Range: bytes 0-99/12345\r\n", true, nullptr},
      {12345, "content-range: bytes 0-99/12345\r\n", true, nullptr},
      {12345, "Content-Range: bytes 0-99/12346\r\n", false, " HeaderCallback error1: 12345 != "},
      {12345, "Content-Range: bytes */x\r\n", false, " HeaderCallback error1: "},
      {12345, "Content-Range: bytes 0-99\r\n", false, " HeaderCallback error2: "},
      {0, "Content-Range: bytes 0-99/999\r\n", true, nullptr},  // length unknown: unchecked
      {12345, "Access-Control-Expose-Headers: Content-Range, Content-Length\r\n", true, nullptr},
  };
  // A rejected line returns 0 instead of its length, and the case's log line must appear exactly
  // once. Header names match in any case, a length of 0 skips the total check, and Content-Range
  // inside another header's value is not taken as one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    core::testing::LogCapture log;
    Task(0, 99, c.length);
    size_t n = std::strlen(c.line);
    EXPECT_EQ(Header(c.line), c.accepted ? n : 0u);
    if (c.logPrefix) {
      EXPECT_EQ(log.startingWith(c.logPrefix).size(), 1u);
    }
  }
}

TEST_F(SegmentTest, WritesOnlyTheAskedRangeAndCutsTheSurplus) {
  const std::string content = Serve("/pkg", 1000);
  CLibcurlTool tool;
  struct Case {
    const char* name;
    std::string query;
    CURLcode code;
    int64_t endPos;  // DownloadedPos after the call
    bool written;    // bytes 100..199 reached the file
  } cases[] = {
      {"exact", "", CURLE_OK, 199, true},
      {"surplus is cut", "?surplus=50", CURLE_WRITE_ERROR, 199, true},
      {"error page", "?status=404", CURLE_WRITE_ERROR, 100, false},
      {"range ignored", "?ignore_range=1", CURLE_WRITE_ERROR, 100, false},
      {"range elsewhere", "?lie_start=0", CURLE_WRITE_ERROR, 100, false},
      {"total differs", "?lie_total=999", CURLE_WRITE_ERROR, 100, false},
      {"compressed unasked", "?encoding=gzip", CURLE_WRITE_ERROR, 100, false},
      {"identity encoding", "?encoding=identity", CURLE_OK, 199, true},
      {"cut short", "?cut=40", CURLE_PARTIAL_FILE, 140, false},
  };
  // Each case asks for bytes 100 to 199 of a 1000-byte file; the query tells the test server how
  // to answer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile();
    CTask& task = Task(100, 199, 1000);
    // Bytes past 199 are refused, which curl reports as CURLE_WRITE_ERROR, yet the asked range is
    // already in the file; answers that are not the asked range write nothing.
    EXPECT_EQ(tool.httpDownloadContent(server_.Url("/pkg" + c.query), 100, 199, thread_.get()), c.code);
    EXPECT_EQ(task.DownloadedPos.load(), c.endPos);
    EXPECT_EQ(task.isComplete(), c.written);
    std::string bytes = FileBytes();
    if (c.written) {
      EXPECT_EQ(bytes.size(), 200u);
      EXPECT_EQ(bytes.substr(100), content.substr(100, 100));
    } else {
      // A partial answer leaves a file as long as DownloadedPos. With cut=40, 40 bytes land at
      // offset 100, the file is 140 bytes long, and its first 100 bytes were never written.
      EXPECT_EQ(bytes.size(), c.endPos > 100 ? static_cast<size_t>(c.endPos) : 0u);
      if (c.endPos > 100) {
        EXPECT_EQ(bytes.substr(100), content.substr(100, c.endPos - 100));
      }
    }
  }
  auto asked = server_.RequestsTo("/pkg");
  ASSERT_FALSE(asked.empty());
  // The Range end is inclusive: bytes=100-199 asks for 100 bytes.
  EXPECT_EQ(asked[0].Header("Range"), "bytes=100-199");
  EXPECT_EQ(asked[0].Header("User-Agent"), std::string(CLibcurlTool::kUserAgentHeader).substr(11));
}

TEST_F(SegmentTest, ASegmentThatStopsBeforeItsEndByteIsNotComplete) {
  const std::string content = Serve("/pkg", 1000);
  CLibcurlTool tool;
  // 99 bytes arrive: the position sits on EndPos, but the byte at EndPos is missing.
  CTask& task = Task(100, 199, 1000);
  // With cut=99, bytes 100 to 198 arrive, so DownloadedPos reaches 199, the EndPos, while byte 199
  // is still missing.
  EXPECT_EQ(tool.httpDownloadContent(server_.Url("/pkg?cut=99"), 100, 199, thread_.get()), CURLE_PARTIAL_FILE);
  EXPECT_EQ(task.DownloadedPos.load(), 199);
  EXPECT_FALSE(task.isComplete());
  // The worker asks for just that byte and then counts the segment done.
  task.TaskStatus = CTask::kTaken;
  // run is called on the test thread itself, so it returns only after the request for the missing
  // byte has ended.
  thread_->run();
  EXPECT_EQ(task.TaskStatus.load(), CTask::kFinished);
  EXPECT_EQ(server_.RequestsTo("/pkg").back().Header("Range"), "bytes=199-199");
  EXPECT_EQ(FileBytes().substr(100), content.substr(100, 100));
}

TEST_F(SegmentTest, ADrippingServerEndsTheAttemptByTheMinimumSpeedRule) {
  Serve("/pkg", 100000);
  // The settings make the rule: less than 1000 bytes per second over 1 second ends the attempt.
  testsupport::WriteSettingsFile("[Network]\nMinSpeedBytesPerSecond=1000\nMinSpeedWindowSeconds=1\n");
  CLibcurlTool tool;
  CTask& task = Task(0, 99999, 100000);
  auto start = std::chrono::steady_clock::now();
  // One kilobyte, then nothing for minutes.
  EXPECT_EQ(tool.httpDownloadContent(server_.Url("/pkg?throttle=5"), 0, 99999, thread_.get()),
            CURLE_OPERATION_TIMEDOUT);
  // 6 seconds leaves room over the 1-second window while staying far below the server's minutes of
  // silence.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  EXPECT_LE(task.DownloadedPos.load(), 1024);  // the first kilobyte, if it came in time
  // Removed so later tests do not pick up these settings.
  testsupport::RemoveSettingsFile();
}

TEST_F(SegmentTest, TheLastSegmentEndsOnTheFileLength) {
  const std::string content = Serve("/pkg", 1000);
  CLibcurlTool tool;
  // The last segment's EndPos equals the file length, 1000, one past its last byte 999, unlike the
  // inclusive 100 to 199 segments above.
  CTask& task = Task(0, 1000, 1000);
  EXPECT_EQ(tool.httpDownloadContent(server_.Url("/pkg"), 0, 1000, thread_.get()), CURLE_OK);
  EXPECT_EQ(task.DownloadedPos.load(), 1000);
  EXPECT_TRUE(task.isComplete());
  EXPECT_EQ(FileBytes(), content);
}

class ProbeRole : public testserver::Role {
 public:
  std::string Name() const override { return "big-heads"; }
  void Install(testserver::TestServer& server) override {
    server.Get("/bigheads", [](const httplib::Request&, httplib::Response& res) {
      // Sixty headers of about 55 bytes each, over 3000 bytes in all, well past the 2000 bytes the
      // logged text keeps.
      for (int i = 0; i < 60; ++i) res.set_header("X-Filler-" + std::to_string(i), std::string(40, 'f'));
      res.set_content("body", "text/plain");
    });
  }
};

TEST(Probe, KeepsEveryHeadAndTellsWhereTheRedirectsLed) {
  testserver::TestServer server;
  server.AddRole(std::make_unique<ProbeRole>());
  auto& host = server.AddRole(std::make_unique<testserver::PackageHostRole>());
  host.SetFile("/file", "0123456789");
  host.AddRedirect("/moved", "/file");
  ASSERT_TRUE(server.Start());
  CLibcurlTool tool;
  ProbeAnswer answer;
  EXPECT_EQ(tool.httpGet(server.Url("/bigheads"), answer), CURLE_OK);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.redirects, 0);
  // Headers beyond the first 2000 bytes are still there; only the logged text is cut.
  EXPECT_EQ(answer.heads.Find("x-filler-59").value_or(""), std::string(40, 'f'));
  EXPECT_EQ(answer.heads.loggedText().size(), http::ResponseHeads::kLoggedTextLimit);
  EXPECT_EQ(answer.heads.loggedText().rfind("HTTP/1.1 200", 0), 0u);

  // The same answer is reused, and it is reset: the first call's single response is not added to
  // the two of this one.
  EXPECT_EQ(tool.httpGet(server.Url("/moved"), answer), CURLE_OK);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.redirects, 1);
  EXPECT_EQ(answer.effectiveUrl, server.Url("/file"));
  // One set of heads for the redirect and one for the final answer.
  EXPECT_EQ(answer.heads.responseCount(), 2u);
  EXPECT_EQ(answer.heads.Find("Content-Length").value_or(""), "10");
  // The probe reaches the redirect target with a HEAD request.
  EXPECT_EQ(server.RequestsTo("/file").at(0).method, "HEAD");
}

}  // namespace
}  // namespace download::testing
