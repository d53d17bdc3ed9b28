// Starting the test child (ChildMain.cpp) from a test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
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

inline bool WaitForFile(const std::string& path, int timeoutMs = 10000) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (Platform::Current().FileExists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace platform::testing
