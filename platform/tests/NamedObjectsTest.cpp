/*
 * Tests named mutexes and named events from Platform::Current() across processes and threads.
 * Other processes are helper children started through RunChild or StartChild. A child's exit code
 * reports whether it found the name already present and whether it got the object. The holder
 * tests wait for a ready file written by the child, then kill it to check that the object is
 * released. Each name gets a counter suffix, so tests in one run never share an object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Platform.h"
#include "platform/tests/Child.h"
#include "testsupport/Sandbox.h"
#include "testsupport/WaitUntil.h"

namespace platform {
namespace {

using testing::RunChild;
using testing::StartChild;
using testsupport::WaitForFile;

// These are bit flags that the child combines in its exit code: 3 means the name existed and the
// child still got it.
constexpr int kAcquired = 1;
constexpr int kExisted = 2;

// The static counter makes each name unique within this process, for example ZEP_Downloader_1 for
// the first call.
std::string UniqueName(const std::string& base) {
  static int counter = 0;
  return base + "_" + std::to_string(++counter);
}

TEST(NamedMutex, ProcessesContendAndSeeThatTheNameExists) {
  const std::string name = UniqueName("ZEP_Downloader");
  // A timeout of 0 only tries once, and nobody holds the name yet, so the child gets it and exits
  // with 1.
  EXPECT_EQ(RunChild({"mutex", name, "0"}), kAcquired) << "nobody holds it yet";

  bool existed = true;
  auto mutex = Platform::Current().CreateNamedMutex(name, true, &existed);
  ASSERT_TRUE(mutex);
  // The only earlier holder was the child, which has exited, so this open counts as a creation and
  // the caller owns the mutex from the start.
  EXPECT_FALSE(existed) << "a name whose earlier holder has exited is new again";
  EXPECT_EQ(RunChild({"mutex", name, "100"}), kExisted) << "owned here from creation";

  mutex->Unlock();
  // After Unlock the child finds the name present and also gets the mutex within 100 ms, giving
  // kExisted | kAcquired.
  EXPECT_EQ(RunChild({"mutex", name, "100"}), kExisted | kAcquired);
}

TEST(NamedMutex, KilledOwnerReleasesIt) {
  const std::string name = UniqueName("mutex_for_downloadthread");
  const std::string ready = testsupport::MakeTempDir() + "/ready";
  // The child writes the ready file only once it holds the mutex, so waiting for that file orders
  // the steps.
  auto owner = StartChild({"hold-mutex", name, ready});
  ASSERT_TRUE(owner);
  ASSERT_TRUE(WaitForFile(ready, std::chrono::seconds(10)));

  bool existed = false;
  auto mutex = Platform::Current().CreateNamedMutex(name, true, &existed);
  ASSERT_TRUE(mutex);
  EXPECT_TRUE(existed);
  // Asking for initial ownership while another process holds the mutex only opens it, so a short
  // Lock fails.
  EXPECT_FALSE(mutex->Lock(50)) << "initial ownership is not granted to a second opener";

  ASSERT_TRUE(owner->Kill());
  ASSERT_EQ(owner->Wait(10000), WaitResult::Exited);
  // Once the owner has been killed and reaped, the mutex is released and a waiting Lock gets it.
  EXPECT_TRUE(mutex->Lock(5000));
  mutex->Unlock();
}

TEST(NamedMutex, ExcludesThreadsSharingOneHandleAndIsRecursivePerThread) {
  auto mutex = Platform::Current().CreateNamedMutex(UniqueName("threads"), false, nullptr);
  ASSERT_TRUE(mutex);

  // A plain counter guarded only by the named mutex: lost updates show missing exclusion.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(mutex->Lock(-1));
        long seen = counter;
        // The yield between the read and the write widens the race, so missing exclusion would
        // show up as a counter below 4 × 2000 = 8000.
        std::this_thread::yield();
        counter = seen + 1;
        mutex->Unlock();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 8000);

  ASSERT_TRUE(mutex->Lock(0));
  // The mutex is recursive: the owning thread takes it twice, and two Unlock calls are needed
  // before another thread can get it.
  ASSERT_TRUE(mutex->Lock(0)) << "the owning thread may take it again";
  std::atomic<bool> otherGotIt{true};
  std::thread([&] {
    // An Unlock from a thread that does not own the mutex must leave the owner's count unchanged.
    mutex->Unlock();  // not the owner: no effect
    otherGotIt = mutex->Lock(50);
  }).join();
  EXPECT_FALSE(otherGotIt);
  mutex->Unlock();
  std::thread([&] { otherGotIt = mutex->Lock(50); }).join();
  EXPECT_FALSE(otherGotIt) << "one Unlock left for the second Lock";
  mutex->Unlock();
  // After both levels have been released, a third thread gets the mutex well within its 1000 ms
  // and gives it back.
  std::thread([&] {
    otherGotIt = mutex->Lock(1000);
    mutex->Unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST(NamedEvent, WorksAsALockAcrossProcessesAndThreads) {
  const std::string name = UniqueName("UserLogGA4Mutex");
  auto event = Platform::Current().CreateNamedEvent(name, true);
  ASSERT_TRUE(event);
  // The event is created signalled, and this Wait takes the signal, so the event is now held.
  ASSERT_TRUE(event->Wait(0)) << "created signalled";
  // Exit code 0 means the child did not get the event within 100 ms while this process holds it.
  EXPECT_EQ(RunChild({"event", name, "100"}), 0);
  std::atomic<bool> taken{true};
  std::thread([&] { taken = event->Wait(50); }).join();
  EXPECT_FALSE(taken) << "auto-reset: one Wait takes the signal";

  std::thread([&] { event->Set(); }).join();  // any thread may give it back
  // Once Set from another thread has given the signal back, the child takes it and reports
  // kAcquired.
  EXPECT_EQ(RunChild({"event", name, "1000"}), kAcquired);
  EXPECT_TRUE(event->Wait(0)) << "the child's exit gave it back";
  event->Set();
  // Signals do not pile up: after two Sets one Wait succeeds and the next Wait from another thread
  // fails.
  event->Set();  // setting a signalled event keeps one signal
  EXPECT_TRUE(event->Wait(0));
  std::thread([&] { taken = event->Wait(0); }).join();
  EXPECT_FALSE(taken);
  // Each test ends with the event signalled again, the state in which it was created.
  event->Set();
}

TEST(NamedEvent, KilledHolderGivesItBack) {
  const std::string name = UniqueName("UserLogFunnelMutex");
  const std::string ready = testsupport::MakeTempDir() + "/ready";
  auto holder = StartChild({"hold-event", name, ready});
  ASSERT_TRUE(holder);
  ASSERT_TRUE(WaitForFile(ready, std::chrono::seconds(10)));
  auto event = Platform::Current().CreateNamedEvent(name, true);
  ASSERT_TRUE(event);
  EXPECT_FALSE(event->Wait(50));
  ASSERT_TRUE(holder->Kill());
  ASSERT_EQ(holder->Wait(10000), WaitResult::Exited);
  EXPECT_TRUE(event->Wait(5000));
  event->Set();
}

TEST(NamedObjects, NamesCannotLeaveTheRuntimeFolder) {
  const std::string folder = Platform::Current().RuntimeFolder();
  ASSERT_FALSE(folder.empty());
  // The name has a prefix with a backslash and ../ parts that try to climb out of the runtime
  // folder.
  auto mutex = Platform::Current().CreateNamedMutex("Global\\../../escape", false, nullptr);
  ASSERT_TRUE(mutex);
  EXPECT_FALSE(Platform::Current().FileExists(folder + "/../escape.lock"));
  EXPECT_FALSE(Platform::Current().FileExists(testsupport::SandboxDir() + "/escape.lock"));
  // Every entry name listed in the runtime folder is a single component, so no object name was
  // turned into a nested path.
  for (const auto& entry : Platform::Current().ListFolder(folder)) EXPECT_EQ(entry.find('/'), std::string::npos);
}

}  // namespace
}  // namespace platform
