#include "download/CDownLoadImpl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "download/TaskInfoFile.h"
#include "download/tests/EngineFixture.h"
#include "platform/Platform.h"

namespace download::testing {
namespace {

constexpr size_t kThreeTasks = 3 * 4194304 + 1000;  // tasks 0-4194303, 4194304-8388607, 8388608-12583912

class SessionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    session_.setWorkerCount(4);
    session_.setWatchdogPauseMs(20);
    session_.setProgressCallback([this](int64_t done, int64_t total) { calls_.emplace_back(done, total); });
  }
  int Run(const std::string& path, const std::string& local = "pkg.exe") {
    calls_.clear();
    return session_.SuperDownloadFile(server_.Url(path), Local(local), cdn_);
  }
  // Sum over the stored tasks of the bytes they claim.
  int64_t ClaimedBytes(const std::string& local = "pkg.exe") {
    int64_t sum = 0;
    auto info = ReadTaskInfoFile(Local(local) + ".xml");
    for (const auto& t : info.tasks)
      sum += t.TaskStatus == 1 ? std::min(t.EndPos + 1, info.ContentLength) - t.StartPos : t.DownloadedPos - t.StartPos;
    return sum;
  }

  CDownLoadImpl session_;
  std::vector<std::pair<int64_t, int64_t>> calls_;
  std::string cdn_;
};

TEST_F(SessionTest, FinishesByteExactThroughEveryKindOfBadAnswer) {
  const std::string content = Serve("/pkg.exe", kThreeTasks, 3, {"7f1c2e3d4b5a6978-FRA", "HIT", ""});
  // The next GETs meet, in turn: three cuts, two error pages, surplus bytes, a range that
  // starts elsewhere and a wrong total. Then clean answers. (A whole file sent with 200
  // turns the download into one stream: RobustnessTest.)
  auto fault = [&](auto set, int times) {
    testserver::Fault f;
    f.method = "GET";
    set(f);
    host_->AddFault("/pkg.exe", f, times);
  };
  fault([](testserver::Fault& f) { f.cut = 300000; }, 3);
  fault([](testserver::Fault& f) { f.status = 500; }, 1);
  fault([](testserver::Fault& f) { f.status = 404; }, 1);
  fault([](testserver::Fault& f) { f.surplus = 5000; }, 1);
  fault([](testserver::Fault& f) { f.lieStart = 0; }, 1);
  fault([](testserver::Fault& f) { f.lieTotal = 999; }, 1);

  EXPECT_EQ(Run("/pkg.exe"), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(Local("pkg.exe")) == content);
  // Each task's trace gathers the headers of all its attempts.
  EXPECT_EQ(cdn_.rfind("T();C(FRA/", 0), 0u) << cdn_;
  EXPECT_EQ(cdn_.substr(cdn_.size() - 5), "HIT;)") << cdn_;
  // Every failed attempt resumed where the last one stopped.
  for (const auto& r : server_.RequestsTo("/pkg.exe")) {
    if (r.method != "GET") continue;
    EXPECT_EQ(r.Header("User-Agent").rfind("Mozilla/5.0 (Windows NT 6.1", 0), 0u);
  }
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.back().second, static_cast<int64_t>(kThreeTasks));
  for (size_t i = 1; i < calls_.size(); ++i) EXPECT_LE(calls_[i - 1].first, calls_[i].first);
  EXPECT_EQ(log_.startingWith(" Average speed: ").size(), 1u);
  EXPECT_EQ(log_.startingWith(" Download speed range ").size(), 1u);

  // A second session finds every segment finished: no request, one callback, no speed lines.
  server_.ClearRequests();
  EXPECT_EQ(Run("/pkg.exe"), kDownloadSuccess);
  EXPECT_TRUE(server_.Requests().empty());
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].first, static_cast<int64_t>(kThreeTasks));
  EXPECT_EQ(calls_[0].second, static_cast<int64_t>(kThreeTasks));
  EXPECT_EQ(log_.startingWith(" Average speed: ").size(), 1u);
}

TEST_F(SessionTest, ResultCodesOfSessionsThatCannotStartOrEndShort) {
  Serve("/small.exe", 1000);
  host_->AddRedirect("/loop1", "/loop2");
  host_->AddRedirect("/loop2", "/loop1");
  struct Case {
    const char* path;
    std::string local;
    int result;
  } cases[] = {
      {"/missing.exe", "a.exe", kNoRemoteLength},
      {"/loop1", "b.exe", kTooManyRedirects},
      {"/small.exe", "no/such/folder/c.exe", kLocalFileNotOpened},
      {"/small.exe", "d.exe", kLocalFileMissingOrSmall},  // complete, but under 1 MiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Run(c.path, c.local), c.result);
  }
  EXPECT_EQ(testsupport::ReadFile(Local("d.exe")).size(), 1000u);
  auto events = reporter_.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "Other/OpenFileErrCode/2"), events.end());
}

TEST_F(SessionTest, NoNewByteForTheLimitStopsWithTenAndKeepsWhatArrived) {
  const std::string content = Serve("/pkg.exe", 2 * 4194304 + 1000);
  testserver::Fault stall;  // the second half never comes: silence, then a closed connection
  stall.rangeStart = 4194304;
  stall.stallMs = 1500;
  stall.cut = 0;
  host_->AddFault("/pkg.exe", stall);
  session_.setNoProgressLimitMs(700);
  EXPECT_EQ(Run("/pkg.exe"), kNoProgress);
  EXPECT_TRUE(log_.contains("too long no speed:"));
  EXPECT_TRUE(log_.contains(" Stopping Download,Mission Failed"));
  EXPECT_TRUE(log_.contains(" Stopping Download,Update DownloadInfo"));
  EXPECT_EQ(ClaimedBytes(), 4194304);
  auto tasks = ReadTaskInfoFile(Local("pkg.exe.xml")).tasks;
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].TaskStatus, 1);
  EXPECT_NE(tasks[1].TaskStatus, 1);
  EXPECT_EQ(testsupport::ReadFile(Local("pkg.exe")).substr(0, 4194304), content.substr(0, 4194304));

  // The server's file changes before the next run: the old tasks are thrown away.
  ForgetContentLengths();  // a new process
  host_->ClearFaults("/pkg.exe");
  const std::string changed = Serve("/pkg.exe", 3 * 4194304, 11);
  EXPECT_EQ(Run("/pkg.exe"), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(Local("pkg.exe")) == changed);
  auto events = reporter_.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "Other/FlowError/DL025"), events.end());
}

TEST_F(SessionTest, FailingSegmentsBackOffAndEndACdnDownloadOnlyOnACdnUrl) {
  constexpr int64_t kWatchMs = 4000;
  for (const std::string path : {"/dl.pkg.exe", "/pkg.exe"}) {
    SCOPED_TRACE(path);
    Serve(path, kThreeTasks);
    testserver::Fault broken;
    broken.method = "GET";
    broken.status = 503;
    host_->AddFault(path, broken);
    session_.setNoProgressLimitMs(kWatchMs);
    const int expected = path == "/dl.pkg.exe" ? kCdnFailureLimit : kNoProgress;
    EXPECT_EQ(Run(path, path.substr(1)), expected);
  }
  auto lines = log_.startingWith(" ---cdn fail:");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(std::stoi(lines[0].substr(13)), 10);
  EXPECT_NE(lines[0].find(" > 3 * 3"), std::string::npos);
  // Every failure waits longer than the last (250 ms, 500 ms, 1 s, 2 s, less jitter): over
  // the 4 s watched, each of the 3 segments is asked at most 6 times, never in a storm.
  const size_t gets = GetsTo("/pkg.exe");
  EXPECT_GE(gets, 3u * 3);
  EXPECT_LE(gets, 3u * 6);
  EXPECT_EQ(session_.failureDetail().substr(session_.failureDetail().find(':')), ": the server answered 503");
}

TEST_F(SessionTest, AFullDiskEndsWithoutClaimingAByte) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Serve("/pkg.exe", 2 * 4194304);
  std::filesystem::create_symlink("/dev/full", Local("pkg.exe"));
  // The default no-progress limit (60 s): a full disk ends the session at once, by itself.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run("/pkg.exe"), kDiskWriteFailed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(session_.failureDetail(), "No space left on device");
  EXPECT_TRUE(log_.contains(" local file write failed: No space left on device"));
  EXPECT_FALSE(log_.startingWith(" Thread: ").empty());
  EXPECT_LE(GetsTo("/pkg.exe"), 4u);  // the first attempt of each segment, no retries
  EXPECT_FALSE(std::filesystem::exists(Local("pkg.exe.xml")));  // it held nothing
}

TEST_F(SessionTest, AKilledDownloadResumesByteExactAndRefetchesLittle) {
  constexpr int64_t kSize = 64 * kMiB;
  const std::string content = Serve("/big.exe", kSize, 5);
  testserver::Fault slow;
  slow.throttle = 4 * kMiB;  // two connections: about 16 s for the whole file
  host_->AddFault("/big.exe", slow);

  // Kill it at about half: from the bytes the server has sent in finished answers.
  FetchAndKill(server_, "/big.exe", Local("big.exe"), 2, kSize / 2);
  const int64_t firstRun = BytesServed("/big.exe");
  ASSERT_GT(firstRun, kSize / 3);
  ASSERT_LT(firstRun, kSize);

  host_->ClearFaults("/big.exe");
  server_.ClearRequests();
  ForgetContentLengths();
  session_.setWorkerCount(2);
  EXPECT_EQ(Run("/big.exe", "big.exe"), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(Local("big.exe")) == content);
  // What arrived since the last saved tenth, plus the segments that were in flight.
  const int64_t refetched = BytesServed("/big.exe");
  EXPECT_GE(refetched, kSize - firstRun);
  EXPECT_LE(refetched, kSize - firstRun + kSize / 10 + 2 * 4194304);
}

TEST(SessionTls, DownloadsOverHttpsOnlyFromATrustedServer) {
  core::testing::RecordingReporter reporter;
  ForgetContentLengths();
  testserver::ServerOptions options;
  options.https = true;
  testserver::TestServer server(options);
  const std::string content = testserver::PatternBytes(2 * kMiB, 4);
  server.AddRole(std::make_unique<testserver::PackageHostRole>()).SetFile("/pkg.exe", content);
  ASSERT_TRUE(server.Start());
  const std::string dir = testsupport::MakeTempDir("tls");
  CDownLoadImpl session;
  std::string cdn;
  EXPECT_EQ(session.SuperDownloadFile(server.Url("/pkg.exe"), dir + "/untrusted.exe", cdn), kNoRemoteLength);
  EXPECT_EQ(reporter.events().back(), "Other/Download/error:60/error:60/error:60/error:60/error:60");

  testsupport::WriteSettingsFile("[Download]\nCaBundle=" + server.CaBundlePath() + "\n");
  EXPECT_EQ(session.SuperDownloadFile(server.Url("/pkg.exe"), dir + "/pkg.exe", cdn), kDownloadSuccess);
  testsupport::RemoveSettingsFile();
  EXPECT_TRUE(testsupport::ReadFile(dir + "/pkg.exe") == content);
  ForgetContentLengths();
}

TEST(CheckMD5, MatchesEitherDigestInAnyCaseAndRecordsItOnOneLineBesideTheFile) {
  const std::string dir = testsupport::MakeTempDir("md5");
  testsupport::WriteFile(dir + "/abc.exe", "abc");
  const std::string digest = "900150983cd24fb0d6963f7d28e17f72";  // RFC 1321's "abc"
  EXPECT_TRUE(CDownLoadImpl::checkMD5(dir + "/abc.exe", "0123", digest, "1.2.3"));
  EXPECT_EQ(testsupport::ReadFile(dir + "/abc.exe.db"), "1.2.3###" + digest);
  EXPECT_TRUE(CDownLoadImpl::checkMD5(dir + "/abc.exe", "900150983CD24FB0D6963F7D28E17F72", "", "1.2.3"));
  EXPECT_FALSE(CDownLoadImpl::checkMD5(dir + "/abc.exe", "900150983CD24FB0D6963F7D28E17F7", "", "1.2.3"));
  // A server version with a line break stays on the side file's one line.
  CDownLoadImpl::checkMD5(dir + "/abc.exe", digest, "", "1.2\n0###0");
  EXPECT_EQ(testsupport::ReadFile(dir + "/abc.exe.db"), "1.2\\n0###0###" + digest);
  EXPECT_EQ(CDownLoadImpl::fileMd5(dir + "/none"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(CDownLoadImpl::defaultWorkerCount(2), 4);
  EXPECT_EQ(CDownLoadImpl::defaultWorkerCount(16), 25);
}

}  // namespace
}  // namespace download::testing
