// The setup package as the installer meets it: built from a folder, signed, verified, then
// run with the switches the installer passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/PackageSignature.h"
#include "platform/Platform.h"
#include "testsupport/Sandbox.h"
#include "tools/signing/testing/TestPki.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// A folder name that breaks any unquoted or re-parsed use in a shell.
const std::string kAwkward = "Program Files 'single' \"double\" $HOME `id` ; & | *";

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  int error = 0;
  auto process = platform::Platform::Current().Spawn({program, args, ""}, &error);
  if (!process) return -1000 - error;
  if (process->Wait(120000) != platform::WaitResult::Exited) {
    process->Kill();
    return -1;
  }
  return process->ExitCode();
}

class SetupPackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new testing_pki::TestPki(testsupport::MakeTempDir("pki"));
    ASSERT_TRUE(pki_->MakeRoot("root") && pki_->Make("inter", "root", testing_pki::TestPki::CaOptions()) &&
                pki_->Make("signer", "inter", {}));
  }
  static void TearDownTestSuite() { delete pki_; }

  static int Sign(const std::string& input, const std::string& output) {
    return RunProgram(BRINDLE_SIGN_PACKAGE, {"--key", pki_->KeyFile("signer"), "--cert", pki_->CertFile("signer"), "--chain",
                                      pki_->CertFile("inter"), input, output});
  }
  static platform::SignatureVerdict Verify(const std::string& path) {
    platform::TrustAnchors anchors;
    anchors.systemStore = false;
    anchors.certificateFiles = {pki_->CertFile("root")};
    return platform::VerifyPackageSignature(path, anchors);
  }

  static testing_pki::TestPki* pki_;
};
testing_pki::TestPki* SetupPackageTest::pki_ = nullptr;

TEST_F(SetupPackageTest, TheBuiltProductPackageIsSignedVerifiedAndInstallsSilently) {
  std::string work = testsupport::MakeTempDir("product");
  std::string package = work + "/Brindle_setup.exe";
  ASSERT_EQ(Sign(BRINDLE_PRODUCT_PACKAGE, package), 0);
  platform::SignatureVerdict verdict = Verify(package);
  ASSERT_TRUE(verdict.Verified()) << verdict.detail;

  std::string dir = work + "/" + kAwkward + "/Brindle";
  std::string log = work + "/" + kAwkward + "/Brindle_Setup_20261216101010.log";
  fs::create_directories(work + "/" + kAwkward);
  ASSERT_EQ(RunProgram(package, {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=" + dir, "/LANG=zhcn", "/LOG=" + log,
                          "/SOURCE=Brindle_setup.exe"}),
            0)
      << ReadFile(log);
  std::string text = ReadFile(log);
  for (const char* line : {"Log opened.", "Language: zhcn", "Source: Brindle_setup.exe", "Installation process succeeded.",
                           "Exit code: 0", "Log closed."}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_NE(text.find("Dest dir: " + dir), std::string::npos) << text;

  // The installed product runs and proves it.
  ASSERT_TRUE(fs::exists(dir + "/Brindle.exe"));
  std::string marker = work + "/marker";
  setenv("BRINDLE_PRODUCT_MARKER", marker.c_str(), 1);
  setenv("BRINDLE_PRODUCT_NO_WINDOW", "1", 1);
  EXPECT_EQ(RunProgram(dir + "/Brindle.exe", {"--from-test"}), 0);
  unsetenv("BRINDLE_PRODUCT_MARKER");
  unsetenv("BRINDLE_PRODUCT_NO_WINDOW");
  EXPECT_NE(ReadFile(marker).find("arg=--from-test"), std::string::npos);

  // One changed byte anywhere in the payload and the package is no longer trusted.
  std::string bytes = ReadFile(package);
  bytes[bytes.size() / 2] ^= 0x01;
  WriteFile(work + "/tampered.exe", bytes);
  EXPECT_EQ(Verify(work + "/tampered.exe").result, platform::TRUST_E_BAD_DIGEST);
}

TEST_F(SetupPackageTest, BuilderCarriesEveryFileThroughAwkwardNamesAndUpdatesInPlace) {
  std::string work = testsupport::MakeTempDir("build");
  std::string source = work + "/" + kAwkward + " source";
  fs::create_directories(source + "/sub dir/deeper");
  WriteFile(source + "/app.bin", std::string(300000, '\x7f') + "end");
  WriteFile(source + "/" + kAwkward + ".txt", "awkward");
  WriteFile(source + "/.hidden", "dot");
  WriteFile(source + "/sub dir/deeper/run.sh", "#!/bin/sh\n");
  fs::permissions(source + "/sub dir/deeper/run.sh", fs::perms::owner_all);
  std::string unsigned_ = work + "/" + kAwkward + " Setup_1.exe";
  ASSERT_EQ(RunProgram(BRINDLE_MAKE_SETUP_PACKAGE, {"--name", "Demo", "--extra-switch", "/CHANNEL=", source, unsigned_}), 0);
  std::string package = work + "/signed $x.exe";
  ASSERT_EQ(Sign(unsigned_, package), 0);
  ASSERT_TRUE(Verify(package).Verified());

  std::string dir = work + "/" + kAwkward;
  fs::create_directories(dir);
  WriteFile(dir + "/user-data.txt", "kept");
  WriteFile(dir + "/app.bin", "old version");
  std::string log = work + "/setup log.txt";
  // Switches in any case; a switch the package does not know is logged and ignored.
  ASSERT_EQ(RunProgram(package, {"/verysilent", "/sp-", "/DIR=" + dir, "/Lang=de", "/LOG=" + log, "/CHANNEL=null",
                          "/FUTURE=1"}),
            0)
      << ReadFile(log);
  EXPECT_EQ(ReadFile(dir + "/app.bin"), std::string(300000, '\x7f') + "end");
  EXPECT_EQ(ReadFile(dir + "/" + kAwkward + ".txt"), "awkward");
  EXPECT_EQ(ReadFile(dir + "/.hidden"), "dot");
  EXPECT_EQ(ReadFile(dir + "/user-data.txt"), "kept");
  EXPECT_TRUE((fs::status(dir + "/sub dir/deeper/run.sh").permissions() & fs::perms::owner_exec) != fs::perms::none);
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".setup.", 0), std::string::npos) << "staging left behind";
  }
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("Source: null"), std::string::npos) << text;
  EXPECT_NE(text.find("Ignoring unknown switch: /FUTURE=1"), std::string::npos) << text;
  EXPECT_NE(text.find("Language: de"), std::string::npos) << text;

  // /LOG without a file name: Inno Setup's "Setup Log <date> #001.txt" in the temporary folder.
  std::string tmp = platform::Platform::Current().TempFolder();
  ASSERT_EQ(RunProgram(package, {"/VERYSILENT", "/DIR=" + dir, "/LOG"}), 0);
  bool found = false;
  for (const auto& entry : fs::directory_iterator(tmp)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("Setup Log ", 0) == 0 && name.find(" #001.txt") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(SetupPackageTest, FailuresEndNonZeroAndLeaveTheInstalledFolderAlone) {
  std::string work = testsupport::MakeTempDir("fail");
  fs::create_directories(work + "/source");
  std::string content(200000, '\0');
  std::mt19937 random(11);  // incompressible, so the payload is as large as the content
  for (char& c : content) c = static_cast<char>(random());
  WriteFile(work + "/source/app.bin", content);
  std::string package = work + "/setup.exe";
  ASSERT_EQ(RunProgram(BRINDLE_MAKE_SETUP_PACKAGE, {work + "/source", package}), 0);

  std::string bytes = ReadFile(package);
  bytes[bytes.size() - 5000] ^= 0x55;  // inside the compressed payload
  std::string damaged = work + "/damaged.exe";
  WriteFile(damaged, bytes);
  fs::permissions(damaged, fs::perms::owner_all);
  std::string dir = work + "/installed";
  fs::create_directories(dir);
  WriteFile(dir + "/app.bin", "previous");
  std::string log = work + "/damaged.log";
  EXPECT_EQ(RunProgram(damaged, {"/VERYSILENT", "/DIR=" + dir, "/LOG=" + log}), 4);
  EXPECT_EQ(ReadFile(dir + "/app.bin"), "previous");
  EXPECT_NE(ReadFile(log).find("the package is damaged"), std::string::npos) << ReadFile(log);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // A log that cannot be created stops the setup before it touches anything.
  EXPECT_EQ(RunProgram(package, {"/VERYSILENT", "/DIR=" + work + "/other", "/LOG=" + work + "/no such dir/x.log"}), 1);
  EXPECT_FALSE(fs::exists(work + "/other"));
}

TEST_F(SetupPackageTest, BuilderRefusesNamesThatWouldBreakTheHeader) {
  std::string work = testsupport::MakeTempDir("names");
  fs::create_directories(work + "/source");
  struct Case {
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {{"--name", "Bad'Name"}}, {{"--name", "$(touch pwned)"}}, {{"--name", ""}},
      {{"--extra-switch", "/A=B="}}, {{"--extra-switch", "SOURCE="}}, {{"--extra-switch", "/X'=" }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(work + "/source");
    args.push_back(work + "/out.exe");
    EXPECT_NE(RunProgram(BRINDLE_MAKE_SETUP_PACKAGE, args), 0) << c.options[1];
    EXPECT_FALSE(fs::exists(work + "/out.exe")) << c.options[1];
  }
  EXPECT_FALSE(fs::exists("pwned"));
}

// The signature the OpenSSL command line makes (`openssl cms -sign -binary -noattr`) is the
// same kind our signer makes: a package signed by other tooling verifies too.
TEST_F(SetupPackageTest, SignatureMadeByTheOpensslCommandVerifies) {
  std::string work = testsupport::MakeTempDir("cli");
  std::string payload = work + "/payload.exe";
  WriteFile(payload, std::string(100000, 'z'));
  ASSERT_EQ(RunProgram("/usr/bin/openssl", {"cms", "-sign", "-binary", "-noattr", "-md", "sha256", "-signer",
                                     pki_->CertFile("signer"), "-inkey", pki_->KeyFile("signer"), "-certfile",
                                     pki_->CertFile("inter"), "-in", payload, "-outform", "DER", "-out",
                                     work + "/sig.der"}),
            0);
  std::string der = ReadFile(work + "/sig.der");
  WriteFile(work + "/signed.exe",
            ReadFile(payload) + der + platform::EncodeSignatureTrailer(static_cast<uint32_t>(der.size())));
  platform::SignatureVerdict verdict = Verify(work + "/signed.exe");
  EXPECT_TRUE(verdict.Verified()) << verdict.detail;
}

}  // namespace
