/*
 * Tests for the worker pool that opens the local file and runs download threads, and for the
 * downloader's CDN summary. createThreads opens or creates the local file and starts the workers.
 * giveTaskToAThreadTodo hands a task to a free worker, and recycleIdleThreads returns finished
 * workers to the free set. stopThreads runs before closeFile in every test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/testing/LogCapture.h"
#include "download/CDownloadThreadManager.h"
#include "download/CDownloader.h"
#include "download/CTask.h"
#include "download/CThread.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/WaitUntil.h"

namespace download::testing {
namespace {

TEST(DownloadThreadManager, CreatesWorkersOnANewOrKeptFileAndStopsThemAll) {
  const std::string dir = testsupport::MakeTempDir("pool");
  {
    // A path that does not exist yet: createThreads creates it as an empty file. The inner scope
    // destroys this pool before the second one opens another file.
    CDownloadThreadManager pool(dir + "/new.bin");
    EXPECT_FALSE(pool.localFileExists());
    EXPECT_EQ(pool.createThreads(6), 6);
    EXPECT_EQ(pool.freeCount(), 6u);
    EXPECT_TRUE(std::filesystem::exists(dir + "/new.bin"));
    EXPECT_EQ(std::filesystem::file_size(dir + "/new.bin"), 0u);
    EXPECT_EQ(pool.stopThreads(), 1);
  }
  // An existing file must keep its bytes: opening it for the workers must not truncate it.
  testsupport::WriteFile(dir + "/kept.bin", "partial data");
  CDownloadThreadManager pool(dir + "/kept.bin");
  EXPECT_TRUE(pool.localFileExists());
  EXPECT_EQ(pool.createThreads(2), 2);
  pool.stopThreads();
  pool.closeFile();
  EXPECT_EQ(testsupport::ReadFile(dir + "/kept.bin"), "partial data");
}

TEST(DownloadThreadManager, EndsAProgramRunningFromTheLocalFileAndOpensIt) {
  core::testing::LogCapture log;
  const std::string dir = testsupport::MakeTempDir("busy");
  const std::string local = dir + "/setup.exe";
  // A copy of sleep runs from the local path. Opening a running executable for writing fails with
  // ETXTBSY, and the test expects the pool to log that code, end the child and still start its
  // worker.
  std::filesystem::copy_file("/bin/sleep", local);
  std::filesystem::permissions(local, std::filesystem::perms::owner_all);
  platform::SpawnRequest request;
  request.program = local;
  request.args = {"60"};
  int error = 0;
  auto child = platform::Platform::Current().Spawn(request, &error);
  ASSERT_NE(child, nullptr) << error;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the program is running from the file

  CDownloadThreadManager pool(local);
  EXPECT_EQ(pool.createThreads(1), 1);
  EXPECT_TRUE(log.contains("local file is NULL error code = " + std::to_string(ETXTBSY)));
  // The child exits within 5 s only because the pool ended it; sleep was asked for 60 s.
  EXPECT_EQ(child->Wait(5000), platform::WaitResult::Exited);
  pool.stopThreads();
}

TEST(DownloadThreadManager, GivesTasksOnlyToFreeWorkersAndRecyclesThem) {
  core::testing::LogCapture log;
  const std::string dir = testsupport::MakeTempDir("pool");
  CDownloadThreadManager pool(dir + "/f.bin");
  // One worker only, so the second task finds no free worker.
  ASSERT_EQ(pool.createThreads(1), 1);
  // A task whose bytes are all there is finished without a request.
  CTask done;
  // DownloadedPos equals EndPos and endByteWritten is set, so RequestTimes must stay 0.
  done.TaskId = 4;
  done.StartPos = 0;
  done.EndPos = 99;
  done.DownloadedPos = 99;
  done.endByteWritten = true;
  done.ContentLength = 1000;
  EXPECT_EQ(pool.giveTaskToAThreadTodo(&done), 1);
  CTask other;
  other.TaskId = 5;
  // It returns 0, and the log line ends with the task id, 5.
  EXPECT_EQ(pool.giveTaskToAThreadTodo(&other), 0);
  EXPECT_TRUE(log.contains("get free thread is null5"));
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        // Polled for up to 5 s, because the worker finishes the task on its own thread.
        pool.recycleIdleThreads();
        return !pool.anyBusy();
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(done.TaskStatus.load(), CTask::kFinished);
  EXPECT_EQ(done.RequestTimes.load(), 0);
  pool.stopThreads();
}

TEST(Downloader, CdnSummaryJoinsTheTracesOfTakenTasks) {
  const std::string dir = testsupport::MakeTempDir("cdn");
  // Port 1 is never contacted here; the summary reads only the tasks that were taken.
  CDownloader downloader("http://127.0.0.1:1/x", dir + "/x", dir + "/x.xml", 1);
  const char* traces[] = {"FRA/HIT", "", "AMS/MISS"};
  for (int i = 0; i < 3; ++i) {
    auto* task = new CTask();
    task->TaskId = i + 1;
    task->CdnTrace = traces[i];
    downloader.taskManager().addTask(task);
    // getTask moves the task to the taken list. The summary joins the nonempty traces of taken
    // tasks, each followed by ";", so the empty second trace leaves no entry.
    downloader.taskManager().getTask();
  }
  EXPECT_EQ(downloader.getCdnSummary(), "T();C(FRA/HIT;AMS/MISS;)");
  downloader.taskManager().takenTasks().back()->CdnResult = "HIT";
  EXPECT_EQ(downloader.getCdnSummary(), "T(HIT);C(FRA/HIT;AMS/MISS;)");
  // The coordinator thread must end before the downloader is destroyed.
  downloader.setState(CDownloader::kStop);
  EXPECT_TRUE(downloader.waitForCoordinator(10000));
}

}  // namespace
}  // namespace download::testing
