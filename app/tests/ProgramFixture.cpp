/*
 * Prepares each run of the real program. SetUp adds the installer parties to the test server and
 * starts it, serves a signed product package, and has the configuration answer point at that
 * package with its Md5 and size. It also makes a fresh temporary folder and a marker path named
 * after it. WriteSettings points every service at the server, and Environment passes the folder
 * and marker to a spawned run. ProgramLogs and LogsHolding read back the logs that runs leave in
 * that folder.
 */
#include "app/tests/ProgramFixture.h"

#include <filesystem>

#include "install/tests/FlowFixture.h"
#include "install/tests/SignedPackages.h"
#include "testsupport/Sandbox.h"
#include "tools/testserver/InstallerParties.h"

namespace app::testing {

namespace fs = std::filesystem;
using install::testing::SignedPackages;

namespace {
constexpr const char* kPackagePath = "/pkg/Brindle_setup.exe";
}

void ProgramFixture::SetUp() {
  const testserver::InstallerParties parties = testserver::AddInstallerParties(server_);
  configServer_ = &parties.config;
  host_ = &parties.packages;
  ASSERT_TRUE(server_.Start());
  const std::string package = SignedPackages::Get().SignedProduct();
  host_->SetFile(kPackagePath, package);
  // Both URLs name the same package path, and Md5 and Filesize are computed from the same bytes
  // that are served.
  configServer_->SetAnswer({{"Software_name", "Brindle"},
                            {"Software_version", "2.0.0.1"},
                            {"Download_url", server_.Url(kPackagePath)},
                            {"Extra_download_url", server_.Url(kPackagePath)},
                            {"Md5", install::testing::Md5Hex(package)},
                            {"Filesize", std::to_string(package.size())},
                            {"Process_name", "Brindle.exe"}});
  temp_ = testsupport::MakeTempDir("tmp");
  // The marker's name carries the temporary folder's name, so runs in different folders use
  // different markers.
  marker_ = testsupport::SandboxDir() + "/product-started-" + fs::path(temp_).filename().string();
}

void ProgramFixture::TearDown() { testsupport::RemoveSettingsFile(); }

void ProgramFixture::WriteSettings(const std::string& settingsSection) {
  const std::string base = server_.BaseUrl();
  // ServerHost gives only the loopback host and port, while the telemetry entries use the full
  // base URL.
  testsupport::WriteSettingsFile("[Settings]\nTestEnv=1\n" + settingsSection + "\n[Configuration]\nServerHost=127.0.0.1:" +
                                 std::to_string(server_.Port()) + "\n[Telemetry]\nCollectorUrl=" + base +
                                 "\nTestCollectorUrl=" + base + "\nGa4Url=" + base + "\nAlertServiceUrl=" + base +
                                 "\nLogUploadUrl=" + base + "\n" + SignedPackages::Get().TrustSettings());
}

std::string ProgramFixture::Environment() const {
  // The values are single-quoted so that the string can be placed in a shell command line.
  return "TMPDIR='" + temp_ + "' BRINDLE_PRODUCT_NO_WINDOW=1 BRINDLE_PRODUCT_MARKER='" + marker_ + "'";
}

std::vector<std::string> ProgramFixture::ProgramLogs() const {
  std::vector<std::string> logs;
  for (const auto& entry : fs::recursive_directory_iterator(temp_)) {
    // The setup package writes its own log ("Brindle_Setup_<time>.log") there too.
    const std::string name = entry.path().filename().string();
    // The walk also covers subfolders; directories and files with other extensions are skipped as
    // well.
    if (!entry.is_regular_file() || entry.path().extension() != ".log" || name.find("_Setup_") != std::string::npos)
      continue;
    logs.push_back(testsupport::ReadFile(entry.path().string()));
  }
  return logs;
}

int ProgramFixture::LogsHolding(const std::string& line) const {
  int count = 0;
  for (const std::string& log : ProgramLogs())
    if (log.find(line) != std::string::npos) ++count;
  return count;
}

}  // namespace app::testing
