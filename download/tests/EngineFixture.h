// A package host on a loopback port, a fresh folder, a recording reporter and a captured
// program log: what every engine test starts from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/testing/LogCapture.h"
#include "core/testing/RecordingReporter.h"
#include "download/ContentLengthMemo.h"
#include "testsupport/Sandbox.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace download::testing {

constexpr int64_t kMiB = 1048576;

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
  // Sum of body bytes the server sent for GETs of `path`.
  int64_t BytesServed(const std::string& path) const {
    int64_t total = 0;
    for (const auto& r : server_.RequestsTo(path))
      if (r.method == "GET") total += std::stoll(r.Note("bytes").empty() ? "0" : r.Note("bytes"));
    return total;
  }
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
