#include "util/TimedThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace util {
namespace {

TEST(TimedThread, WaitRunsOutWhileTheThreadWorksAndSucceedsOnceItEnds) {
  std::atomic<bool> release{false};
  TimedThread thread([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_FALSE(thread.WaitFor(20));
  EXPECT_FALSE(thread.finished());
  release = true;
  EXPECT_TRUE(thread.WaitFor(5000));
  EXPECT_TRUE(thread.finished());
  EXPECT_TRUE(thread.WaitFor(0));  // waiting again on an ended thread is fine
}

TEST(TimedThread, DestroyingAnUnfinishedThreadDoesNotBlock) {
  // The destruction runs on a helper thread so that a destructor that waits for the body
  // fails the test instead of hanging it: the body is released only after the verdict.
  auto release = std::make_shared<std::atomic<bool>>(false);
  std::promise<void> destroyed;
  std::thread destroyer([&] {
    {
      TimedThread thread([release] {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
    }
    destroyed.set_value();
  });
  const bool returned = destroyed.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  *release = true;
  destroyer.join();
  EXPECT_TRUE(returned) << "the destructor waited for an unfinished thread";
}

}  // namespace
}  // namespace util
