// Shared main of every GoogleTest binary: builds the sandbox, initialises libcurl once
// (before any thread uses it), runs the tests and removes the sandbox.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Environment.h"
#include "testsupport/Sandbox.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {
std::string g_sandbox;
// Numbers MakeTempDir folders; the increment comes before use, so numbering starts at 1.
int g_counter = 0;
}  // namespace

const std::string& SandboxDir() { return g_sandbox; }

std::string MakeTempDir(const std::string& prefix) {
  // For example, the first MakeTempDir("zip") gives <sandbox>/work/zip1; create_directories also
  // makes work/ itself.
  std::string path = g_sandbox + "/work/" + prefix + std::to_string(++g_counter);
  fs::create_directories(path);
  return path;
}

void WriteFile(const std::string& path, const std::string& content) {
  // Binary and truncating, so the content lands byte for byte and replaces any earlier file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The path comes from the variable main sets, so these work only once main has run its setup.
void WriteSettingsFile(const std::string& text) { WriteFile(std::getenv(platform::env::kSettingsFile), text); }
void RemoveSettingsFile() { fs::remove(std::getenv(platform::env::kSettingsFile)); }

}  // namespace testsupport

int main(int argc, char** argv) {
  using testsupport::g_sandbox;
  std::string base = fs::temp_directory_path().string() + "/brindle-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place through base.data(); on failure the binary exits with 2
  // before any test runs.
  if (!mkdtemp(base.data())) return 2;
  // canonical removes symbolic links and relative parts, so every sandbox path derived below is
  // absolute and resolved.
  g_sandbox = fs::canonical(base).string();
  struct Location { const char* variable; const char* folder; };
  const Location locations[] = {
      {platform::env::kExeDir, "exe"},           {platform::env::kRegistryDir, "registry"},
      {platform::env::kDesktopDir, "desktop"},   {platform::env::kProgramFilesDir, "programs"},
      {platform::env::kRuntimeDir, "runtime"},   {platform::env::kTempDir, "tmp"},
  };
  for (const Location& l : locations) {
    std::string path = g_sandbox + "/" + l.folder;
    fs::create_directories(path);
    // The runtime folder is narrowed to owner-only access; the other folders keep default
    // permissions.
    if (std::string(l.folder) == "runtime") fs::permissions(path, fs::perms::owner_all);
    setenv(l.variable, path.c_str(), 1);
  }
  // The settings file lies in the "exe" folder, that is, beside the executable as tests see it.
  setenv(platform::env::kSettingsFile, (g_sandbox + "/exe/qz_downloader.cfg").c_str(), 1);

  curl_global_init(CURL_GLOBAL_ALL);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  curl_global_cleanup();
  // Setting BRINDLE_KEEP_SANDBOX to any value keeps the folder; removal errors go to `ignored`, so
  // they never change the exit code.
  if (!std::getenv("BRINDLE_KEEP_SANDBOX")) {
    std::error_code ignored;
    fs::remove_all(g_sandbox, ignored);
  }
  return result;
}
