// The engine against what breaks downloads in the field: a write the file system never
// returns from, another process on the same file, hostile lengths, expiring redirect
// targets, servers that ignore ranges, a server out of reach at resume time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "download/CDownLoadImpl.h"
#include "download/StrandedWorkers.h"
#include "download/TaskInfoFile.h"
#include "download/tests/EngineFixture.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/WaitUntil.h"

namespace download::testing {
namespace {

constexpr int64_t kTask = 4194304;
constexpr size_t kThreeTasks = 3 * kTask + 1000;

// Holds every write until released, as a hung network file system does.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    opened.notify_all();
  }
};

class GatedFile : public platform::PositionalFile {
 public:
  GatedFile(std::unique_ptr<platform::PositionalFile> file, std::shared_ptr<Gate> gate)
      : file_(std::move(file)), gate_(std::move(gate)) {}
  size_t WriteAt(const void* data, size_t size, int64_t offset, int* error) override {
    std::unique_lock<std::mutex> lock(gate_->mutex);
    gate_->opened.wait(lock, [this] { return gate_->open; });
    lock.unlock();
    return file_->WriteAt(data, size, offset, error);
  }

 private:
  std::unique_ptr<platform::PositionalFile> file_;
  std::shared_ptr<Gate> gate_;
};

class GatedFiles : public platform::PlatformWrapper {
 public:
  explicit GatedFiles(std::shared_ptr<Gate> gate) : PlatformWrapper(&platform::Platform::Current()), gate_(gate) {}
  std::unique_ptr<platform::PositionalFile> OpenPositionalFile(const std::string& path, int* error) override {
    auto file = target()->OpenPositionalFile(path, error);
    if (!file) return nullptr;
    return std::make_unique<GatedFile>(std::move(file), gate_);
  }

 private:
  std::shared_ptr<Gate> gate_;
};

class SmallDisk : public platform::PlatformWrapper {
 public:
  SmallDisk() : PlatformWrapper(&platform::Platform::Current()) {}
  bool FreeSpace(const std::string&, uint64_t* available, uint64_t* totalFree) override {
    if (available) *available = 8 * kMiB;
    if (totalFree) *totalFree = 8 * kMiB;
    return true;
  }
};

class RobustnessTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    session_.setWorkerCount(4);
    session_.setWatchdogPauseMs(20);
  }
  int Run(const std::string& path, const std::string& local = "pkg.exe") {
    return session_.SuperDownloadFile(server_.Url(path), Local(local), cdn_);
  }
  // The first two segments arrive, the third never does: the session ends with 10 and the
  // task-info file holds the first two.
  void LeaveTheLastThirdMissing(const std::string& path) {
    testserver::Fault stall;
    stall.rangeStart = 2 * kTask;
    stall.stallMs = 1500;
    stall.cut = 0;
    host_->AddFault(path, stall);
    session_.setNoProgressLimitMs(700);
    ASSERT_EQ(Run(path), kNoProgress);
    // The stalled answer is recorded once the server gives it up: the probe and 3 GETs.
    ASSERT_TRUE(server_.WaitForRequests(4, 10000));
    host_->ClearFaults(path);
    ForgetContentLengths();  // the next run is a new process
    server_.ClearRequests();
  }

  CDownLoadImpl session_;
  std::string cdn_;
};

TEST_F(RobustnessTest, AWorkerStuckInAWriteNeverCrashesTheSession) {
  const std::string content = Serve("/pkg.exe", kThreeTasks, 4);
  auto gate = std::make_shared<Gate>();
  {
    GatedFiles hung(gate);
    platform::ScopedPlatform scoped(&hung);
    session_.setWorkerCount(2);
    session_.setNoProgressLimitMs(700);
    session_.setWorkerStopWaitMs(300);
    EXPECT_EQ(Run("/pkg.exe"), kNoProgress);
  }
  EXPECT_EQ(session_.failureDetail().rfind("a download thread did not end in time", 0), 0u)
      << session_.failureDetail();
  EXPECT_TRUE(log_.contains(" Download threads did not end in time: 2"));
  EXPECT_EQ(StrandedWorkers::Running(), 2u);

  // The file system comes back: the stranded workers finish their writes and end.
  gate->Open();
  testsupport::WaitUntil([] { return StrandedWorkers::Running() == 0; }, std::chrono::seconds(5));
  EXPECT_EQ(StrandedWorkers::Running(), 0u);
  // And the next attempt, in the same process, downloads the file.
  session_.setNoProgressLimitMs(CDownLoadImpl::kNoProgressLimitMs);
  EXPECT_EQ(Run("/pkg.exe"), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(Local("pkg.exe")) == content);
}

TEST_F(RobustnessTest, AFileAnotherProcessDownloadsIntoIsRefusedWithoutWaiting) {
  const std::string content = Serve("/pkg.exe", kThreeTasks, 4);
  testserver::Fault slow;
  slow.throttle = 256 * 1024;
  host_->AddFault("/pkg.exe", slow, 4);
  platform::SpawnRequest request;
  request.program = BRINDLE_FETCH;
  request.args = {"--workers", "2", server_.Url("/pkg.exe"), Local("pkg.exe")};
  int error = 0;
  auto other = platform::Platform::Current().Spawn(request, &error);
  ASSERT_NE(other, nullptr) << error;
  testsupport::WaitUntil([&] { return !server_.Requests().empty(); }, std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it has opened the file by now

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run("/pkg.exe"), kLocalFileNotOpened);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(session_.failureDetail(), "another download is writing into it");
  other->Kill();
  other->Wait(5000);
  ForgetContentLengths();
  EXPECT_EQ(Run("/pkg.exe"), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(Local("pkg.exe")) == content);
}

TEST_F(RobustnessTest, LengthsAreCheckedBeforeAnyByteIsWritten) {
  Serve("/pkg.exe", 12 * kMiB, 2);
  host_->AddFault("/huge.exe", [] {
    testserver::Fault f;
    f.method = "HEAD";
    f.lieLength = int64_t{1} << 53;
    return f;
  }());
  host_->SetFile("/huge.exe", "x");
  SmallDisk small;
  struct Case {
    const char* name;
    std::string path;
    platform::Platform* platform;
    std::string detail;
  } cases[] = {
      {"2^53 bytes claimed", "/huge.exe", nullptr, "9007199254740992 bytes needed"},
      {"larger than the free space", "/pkg.exe", &small, "12582912 bytes needed, 8388608 free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<platform::ScopedPlatform> scoped;
    if (c.platform) scoped = std::make_unique<platform::ScopedPlatform>(c.platform);
    const std::string local = c.path.substr(1);
    EXPECT_EQ(Run(c.path, local), kNoRoomForFile);
    EXPECT_EQ(session_.failureDetail().rfind(c.detail, 0), 0u) << session_.failureDetail();
    EXPECT_EQ(GetsTo(c.path), 0u);
    EXPECT_FALSE(std::filesystem::exists(Local(local)));
    EXPECT_FALSE(std::filesystem::exists(Local(local + ".xml")));
  }
}

TEST_F(RobustnessTest, AnExpiredRedirectTargetResumesFromTheGivenUrl) {
  const std::string content = Serve("/signed/v1/pkg.exe", kThreeTasks, 8);
  host_->SetFile("/signed/v2/pkg.exe", content);
  host_->AddRedirect("/pkg.exe", "/signed/v1/pkg.exe");
  LeaveTheLastThirdMissing("/signed/v1/pkg.exe");
  ASSERT_EQ(ReadTaskInfoFile(Local("pkg.exe.xml")).tasks.at(2).RemotePath, server_.Url("/signed/v1/pkg.exe"));

  // The signed link expired; the given URL now leads to a fresh one.
  host_->RemoveFile("/signed/v1/pkg.exe");
  host_->AddRedirect("/pkg.exe", "/signed/v2/pkg.exe");
  EXPECT_EQ(Run("/pkg.exe"), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(Local("pkg.exe")) == content);
  EXPECT_TRUE(log_.contains(" Load tasks from file success!"));
  EXPECT_EQ(server_.RequestsTo("/signed/v1/pkg.exe").size(), 0u);
  auto asked = server_.RequestsTo("/signed/v2/pkg.exe");
  ASSERT_EQ(GetsTo("/signed/v2/pkg.exe"), 1u);  // only the missing third
  EXPECT_EQ(asked.back().Header("Range"), "bytes=" + std::to_string(2 * kTask) + "-" + std::to_string(kThreeTasks));
}

TEST_F(RobustnessTest, AServerOutOfReachAtResumeKeepsWhatWasDownloaded) {
  const std::string content = Serve("/pkg.exe", kThreeTasks, 9);
  LeaveTheLastThirdMissing("/pkg.exe");
  const std::string taskInfo = testsupport::ReadFile(Local("pkg.exe.xml"));
  testserver::Fault down;
  down.method = "HEAD";
  down.status = 503;
  host_->AddFault("/pkg.exe", down);
  EXPECT_EQ(Run("/pkg.exe"), kNoRemoteLength);
  EXPECT_EQ(session_.failureDetail(), "the server answered 503");
  EXPECT_EQ(testsupport::ReadFile(Local("pkg.exe.xml")), taskInfo);
  EXPECT_FALSE(reporter_.events().empty());
  for (const std::string& e : reporter_.events()) EXPECT_NE(e, "Other/FlowError/DL025");

  host_->ClearFaults("/pkg.exe");
  server_.ClearRequests();
  EXPECT_EQ(Run("/pkg.exe"), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(Local("pkg.exe")) == content);
  EXPECT_EQ(GetsTo("/pkg.exe"), 1u);
}

TEST_F(RobustnessTest, AServerThatIgnoresRangesStillGivesAByteExactFile) {
  const std::string content = Serve("/pkg.exe", kThreeTasks, 10);
  // Every ranged GET gets the whole file with 200; the one stream it falls back to stalls
  // half-way through, so the session ends with 10 and a one-task task-info file.
  testserver::Fault whole;
  whole.method = "GET";
  whole.ignoreRange = true;
  whole.stallMs = 3000;
  whole.stallAfter = 6 * kMiB;
  whole.cut = 6 * kMiB;
  host_->AddFault("/pkg.exe", whole);
  session_.setNoProgressLimitMs(1000);
  EXPECT_EQ(Run("/pkg.exe"), kNoProgress);
  EXPECT_TRUE(log_.contains(" The server ignores ranges: one stream of the whole file"));
  auto info = ReadTaskInfoFile(Local("pkg.exe.xml"));
  ASSERT_EQ(info.tasks.size(), 1u);
  EXPECT_EQ(info.tasks[0].StartPos, 0);
  EXPECT_EQ(info.tasks[0].EndPos, static_cast<int64_t>(kThreeTasks));
  EXPECT_EQ(info.tasks[0].DownloadedPos, 6 * kMiB);
  // The stalled stream (the one GET of the whole file) is recorded once the server gives it
  // up; ranged GETs cancelled at the switch may never have reached the server.
  const std::string wholeRange = "bytes=0-" + std::to_string(kThreeTasks);
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        for (const auto& r : server_.RequestsTo("/pkg.exe"))
          if (r.Header("Range") == wholeRange) return true;
        return false;
      },
      std::chrono::seconds(10)));

  // Resumed, the server again sends the whole file: written from byte 0, byte-exact.
  host_->ClearFaults("/pkg.exe");
  whole = testserver::Fault();
  whole.method = "GET";
  whole.ignoreRange = true;
  host_->AddFault("/pkg.exe", whole);
  ForgetContentLengths();
  server_.ClearRequests();
  session_.setNoProgressLimitMs(CDownLoadImpl::kNoProgressLimitMs);
  EXPECT_EQ(Run("/pkg.exe"), kDownloadSuccess);
  EXPECT_TRUE(testsupport::ReadFile(Local("pkg.exe")) == content);
  EXPECT_TRUE(log_.contains(" Thread: 1 the server sent the whole file: from byte 0 again"));
  EXPECT_EQ(GetsTo("/pkg.exe"), 1u);
}

}  // namespace
}  // namespace download::testing
