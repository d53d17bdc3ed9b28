#include "telemetry/QueueLock.h"

#include <gtest/gtest.h>

namespace telemetry {
namespace {

// The queues' locks are the platform's named events, shared by every holder of the name;
// a second handle (another installer process in the field) waits its 200 ms and gives up.
TEST(QueueLock, HoldersOfOneNameExcludeEachOther) {
  QueueLock first("UserLogGA4Mutex"), second("UserLogGA4Mutex"), other("UserLogFunnelMutex");
  EXPECT_TRUE(first.shared());
  ASSERT_TRUE(first.Acquire(200));
  EXPECT_FALSE(second.Acquire(50));
  EXPECT_TRUE(other.Acquire(200));
  first.Release();
  EXPECT_TRUE(second.Acquire(200));
  second.Release();
  other.Release();
}

}  // namespace
}  // namespace telemetry
