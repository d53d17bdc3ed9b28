// A package host on a loopback port, a fresh folder, a recording reporter and a captured
// program log: what every engine test starts from.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/testing/LogCapture.h"
#include "core/testing/RecordingReporter.h"
#include "download/ContentLengthMemo.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/WaitUntil.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace download::testing {

constexpr int64_t kMiB = 1048576;

// Sum of body bytes `server` sent in finished answers to GETs of `path`.
inline int64_t BytesServed(const testserver::TestServer& server, const std::string& path) {
  int64_t total = 0;
  for (const auto& r : server.RequestsTo(path))
    if (r.method == "GET" && !r.Note("bytes").empty()) total += std::stoll(r.Note("bytes"));
  return total;
}

// Runs brindle-fetch with `workers` connections from `path` of `server` into `local` and
// kills it (SIGKILL) once the server has sent `atBytes` in finished answers.
inline void FetchAndKill(const testserver::TestServer& server, const std::string& path, const std::string& local,
                         int workers, int64_t atBytes) {
  platform::SpawnRequest request;
  request.program = BRINDLE_FETCH;
  request.args = {"--workers", std::to_string(workers), server.Url(path), local};
  int error = 0;
  auto child = platform::Platform::Current().Spawn(request, &error);
  ASSERT_NE(child, nullptr) << error;
  testsupport::WaitUntil([&] { return BytesServed(server, path) >= atBytes; }, std::chrono::seconds(30));
  ASSERT_TRUE(child->Kill());
  child->Wait(5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server notices the closed connections
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetContentLengths();
    host_ = &server_.AddRole(std::make_unique<testserver::PackageHostRole>());
    ASSERT_TRUE(server_.Start());
    dir_ = testsupport::MakeTempDir("dl");
  }
  void TearDown() override { ForgetContentLengths(); }

  // Serves deterministic bytes at `path`; returns them.
  std::string Serve(const std::string& path, size_t size, uint32_t seed = 1, testserver::CdnHeaders cdn = {}) {
    std::string content = testserver::PatternBytes(size, seed);
    host_->SetFile(path, content, cdn);
    return content;
  }
  std::string Local(const std::string& name) const { return dir_ + "/" + name; }
  int64_t BytesServed(const std::string& path) const { return testing::BytesServed(server_, path); }
  size_t GetsTo(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : server_.RequestsTo(path)) n += r.method == "GET";
    return n;
  }

  core::testing::RecordingReporter reporter_;
  core::testing::LogCapture log_;
  testserver::TestServer server_;
  testserver::PackageHostRole* host_ = nullptr;
  std::string dir_;
};

}  // namespace download::testing
