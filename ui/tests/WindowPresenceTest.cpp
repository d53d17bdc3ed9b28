#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/WindowPresence.h"
#include "testsupport/Sandbox.h"

namespace platform {
namespace {

TEST(WindowPresenceTest, APublishedClassIsFoundAndAskedToComeForward) {
  std::atomic<int> asked{0};
  EXPECT_FALSE(WindowPresence::FindAndPresent("QZ_UI_Frame_683"));
  {
    auto presence = WindowPresence::Publish("QZ_UI_Frame_683", [&] { ++asked; });
    ASSERT_NE(presence, nullptr);
    // A second publisher of the same class is refused while the first lives.
    EXPECT_EQ(WindowPresence::Publish("QZ_UI_Frame_683", nullptr), nullptr);
    EXPECT_TRUE(WindowPresence::FindAndPresent("QZ_UI_Frame_683"));
    EXPECT_FALSE(WindowPresence::FindAndPresent("QZ_UI_Frame_684"));
  }
  EXPECT_GE(asked.load(), 1);
  EXPECT_FALSE(WindowPresence::FindAndPresent("QZ_UI_Frame_683"));
}

TEST(WindowPresenceTest, ASocketLeftByADeadProcessIsTakenOver) {
  // A file where the socket should be, with nobody listening, as a crashed process leaves it.
  std::string path = WindowPresence::SocketPath("QZ_UI_Frame_7");
  testsupport::WriteFile(path, "");
  EXPECT_FALSE(WindowPresence::FindAndPresent("QZ_UI_Frame_7"));
  auto presence = WindowPresence::Publish("QZ_UI_Frame_7", nullptr);
  ASSERT_NE(presence, nullptr);
  EXPECT_TRUE(WindowPresence::FindAndPresent("QZ_UI_Frame_7"));
}

TEST(WindowPresenceTest, OddClassNamesStayInsideTheRuntimeFolder) {
  std::string path = WindowPresence::SocketPath("../../etc/passwd " + std::string(200, 'x'));
  EXPECT_EQ(path.find(".."), std::string::npos);
  EXPECT_LT(path.size(), 108u);
  EXPECT_EQ(path.rfind(testsupport::SandboxDir(), 0), 0u);
}

}  // namespace
}  // namespace platform
