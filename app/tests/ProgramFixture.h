// The program `brindle` run as a process in this test's sandbox (locations and the settings
// file come from the environment it inherits) against the test server on loopback, which
// answers the configuration request with a freshly signed demo package and plays the
// collectors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/testserver/ConfigServerRole.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace app::testing {

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The settings file: TestEnv, the lines of `settingsSection`, the test server for every
  // service and the test CA as the only publisher trusted.
  void WriteSettings(const std::string& settingsSection);
  // Environment assignments for a run: its own temporary folder (download folder and log
  // live there) and the demo product's switches (no window, a marker file once started).
  std::string Environment() const;
  std::string Installed(const std::string& folder) const { return folder + "/Brindle/Brindle.exe"; }
  // The texts of the program's logs (not the setup package's) under the runs' temporary folder.
  std::vector<std::string> ProgramLogs() const;
  // How many of them hold `line`.
  int LogsHolding(const std::string& line) const;

  testserver::TestServer server_;
  testserver::ConfigServerRole* configServer_ = nullptr;
  testserver::PackageHostRole* host_ = nullptr;
  std::string temp_, marker_;
};

}  // namespace app::testing
