// Waiting in tests for what another thread or process does without a signal to wait on (a
// file appearing, a process leaving the list): the condition is asked every few milliseconds
// until it holds or the limit has passed. A test asserts the result, so a condition that
// never comes fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

namespace testsupport {

// True when `condition` held within `limit`.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// True when a file or folder `path` exists within `limit`.
inline bool WaitForFile(const std::string& path, std::chrono::milliseconds limit) {
  return WaitUntil(
      [&path] {
        std::error_code ec;
        return std::filesystem::exists(path, ec);
      },
      limit);
}

}  // namespace testsupport
