// The README's recipe for shipping a product, run as a product team would run it: its shell
// block, taken from the README itself, packs and signs a product of our own with a throwaway
// CA and writes the configuration server's answer; the test server serves both over HTTPS on
// loopback, and the installer brindle, unattended, installs and starts that product.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "testsupport/WaitUntil.h"
#include "tools/testserver/InstallerParties.h"
#include "tools/testserver/ConfigServerRole.h"
#include "tools/testserver/PackageHostRole.h"
#include "tools/testserver/TestServer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecipeMarker = "<!-- package recipe -->";
// The recipe's stand-in for the team's download host.
constexpr const char* kRecipeHost = "https://downloads.example.com";

// The shell block that follows the marker line in the README; empty when there is none.
std::string RecipeFromReadme() {
  const std::string readme = testsupport::ReadFile(BRINDLE_SOURCE_DIR "/README.md");
  size_t at = readme.find(kRecipeMarker);
  if (at == std::string::npos) return "";
  at = readme.find("```sh\n", at);
  const size_t end = at == std::string::npos ? at : readme.find("\n```", at);
  if (end == std::string::npos) return "";
  return readme.substr(at + 6, end - at - 6 + 1);
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PackageRecipeTest, TheReadmeRecipeMakesAPackageTheInstallerInstallsAndStarts) {
  std::string recipe = RecipeFromReadme();
  ASSERT_FALSE(recipe.empty()) << "README.md has no shell block after " << kRecipeMarker;
  ASSERT_NE(recipe.find(kRecipeHost), std::string::npos) << "the recipe names no download URL on " << kRecipeHost;

  testserver::ServerOptions options;
  options.https = true;
  testserver::TestServer server(options);
  const testserver::InstallerParties parties = testserver::AddInstallerParties(server);
  testserver::ConfigServerRole& config = parties.config;
  testserver::PackageHostRole& host = parties.packages;
  ASSERT_TRUE(server.Start());
  ReplaceAll(&recipe, kRecipeHost, server.BaseUrl());

  // The team's checkout and their product: a program that says it was started.
  const std::string work = testsupport::MakeTempDir("team");
  fs::create_directory_symlink(BRINDLE_SOURCE_DIR "/tools", work + "/tools");
  fs::create_directories(work + "/myproduct/bin");
  const std::string marker = testsupport::SandboxDir() + "/myproduct-started";
  testsupport::WriteFile(work + "/myproduct/bin/MyProduct", "#!/bin/sh\necho \"started $*\" > \"$MYPRODUCT_MARKER\"\n");
  fs::permissions(work + "/myproduct/bin/MyProduct", fs::perms::owner_all);
  testsupport::WriteFile(work + "/myproduct/README.txt", "MyProduct 1.0\n");
  testsupport::WriteFile(work + "/recipe.sh", recipe);
  ASSERT_EQ(RunShell("cd '" + work + "' && BRINDLE_SIGN_PACKAGE='" BRINDLE_SIGN_PACKAGE "' bash -euo pipefail recipe.sh >'" + work +
                "/recipe.out' 2>&1"),
            0)
      << testsupport::ReadFile(work + "/recipe.out");

  // What the recipe left: the package, the answer, the CA to trust.
  const std::string answer = testsupport::ReadFile(work + "/answer.xml");
  ASSERT_NE(answer.find("<Downloader>"), std::string::npos) << answer;
  const size_t urlAt = answer.find("<Download_url>") + 14;
  const std::string url = answer.substr(urlAt, answer.find('<', urlAt) - urlAt);
  ASSERT_EQ(url.rfind(server.BaseUrl(), 0), 0u) << url;
  host.SetFile(url.substr(server.BaseUrl().size()), testsupport::ReadFile(work + "/MyProduct_setup.exe"));
  config.SetBody(answer);

  const std::string base = server.BaseUrl();
  testsupport::WriteSettingsFile("[Settings]\nAutoRun=1\nAutoRunRestart=0\n[Configuration]\nServerHost=localhost:" +
                                 std::to_string(server.Port()) + "\n[Network]\nCaBundle=" + server.CaBundlePath() +
                                 "\n[Signature]\nPublisherCertificates=" + work + "/pki/root.pem\n[Telemetry]\nCollectorUrl=" +
                                 base + "\nTestCollectorUrl=" + base + "\nGa4Url=" + base + "\nAlertServiceUrl=" + base +
                                 "\nLogUploadUrl=" + base + "\n");
  const std::string temp = testsupport::MakeTempDir("tmp");
  // Unattended and without a display, as a tester's machine runs it; a run that cannot install
  // tries again for ever, so the time limit ends it.
  EXPECT_EQ(RunShell("timeout 180 env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR='" + temp + "' MYPRODUCT_MARKER='" + marker + "' '" +
                BRINDLE_PROGRAM "' >'" + work + "/brindle.out' 2>&1"),
            0);
  const std::string output = testsupport::ReadFile(work + "/brindle.out");
  SCOPED_TRACE("the installer's last lines:\n" + output.substr(output.size() > 3000 ? output.size() - 3000 : 0));

  bool installed = false;
  for (const auto& entry : fs::recursive_directory_iterator(platform::Platform::Current().ProgramFilesFolder()))
    installed |= entry.path().filename() == "MyProduct" && entry.path().parent_path().filename() == "bin";
  EXPECT_TRUE(installed) << "MyProduct is not under " << platform::Platform::Current().ProgramFilesFolder();
  EXPECT_TRUE(testsupport::WaitForFile(marker, std::chrono::seconds(5))) << "the product was not started";
  EXPECT_EQ(server.RequestsTo(testserver::ConfigServerRole::kPath).size(), 1u);
  EXPECT_FALSE(server.RequestsTo(url.substr(base.size())).empty());
}

}  // namespace
