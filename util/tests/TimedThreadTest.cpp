#include "util/TimedThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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
  auto release = std::make_shared<std::atomic<bool>>(false);
  {
    TimedThread thread([release] {
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  *release = true;
}

}  // namespace
}  // namespace util
