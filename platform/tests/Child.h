// Starting the test child (ChildMain.cpp) from a test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::testing {

inline std::unique_ptr<Process> StartChild(const std::vector<std::string>& args) {
  int error = 0;
  auto child = Platform::Current().Spawn({BRINDLE_TEST_CHILD, args, ""}, &error);
  EXPECT_TRUE(child) << "spawn failed: " << error;
  return child;
}

// The child's exit code; -1 when it could not be started or did not end within 20 s.
inline int RunChild(const std::vector<std::string>& args) {
  auto child = StartChild(args);
  if (!child || child->Wait(20000) != WaitResult::Exited) return -1;
  return child->ExitCode();
}

}  // namespace platform::testing
