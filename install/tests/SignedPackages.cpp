#include "install/tests/SignedPackages.h"

#include <gtest/gtest.h>

#include "testsupport/Sandbox.h"
#include "tools/signing/PackageSigner.h"
#include "tools/signing/testing/TestPki.h"

namespace install::testing {

SignedPackages& SignedPackages::Get() {
  static SignedPackages* packages = new SignedPackages();
  return *packages;
}

SignedPackages::SignedPackages() : folder_(testsupport::MakeTempDir("pki")) {
  testing_pki::TestPki pki(folder_);
  EXPECT_TRUE(pki.MakeRoot("root") && pki.Make("inter", "root", testing_pki::TestPki::CaOptions()) &&
              pki.Make("signer", "inter", {}));
}

std::string SignedPackages::Sign(const std::string& bytes) {
  testing_pki::TestPki pki(folder_);
  const std::string in = testsupport::MakeTempDir("sign") + "/package";
  testsupport::WriteFile(in, bytes);
  std::string error;
  EXPECT_TRUE(tools::SignPackage(in, in + ".signed", pki.Identity("signer", {"inter"}), &error)) << error;
  return testsupport::ReadFile(in + ".signed");
}

std::string SignedPackages::SignedProduct() { return Sign(UnsignedProduct()); }

namespace {
// The download engine takes nothing under 1 MiB for a package; an optimised build of the
// demo product packs smaller. The setup package reads its payload by offset and size, so
// bytes after it are carried along and ignored.
std::string Padded(std::string package) {
  constexpr size_t kLeast = 1200 * 1024;
  if (package.size() < kLeast) package.append(kLeast - package.size(), '\0');
  return package;
}
}  // namespace

std::string SignedPackages::SignedScript(const std::string& script) {
  // Past the script's end, never read by the shell: the download engine takes nothing
  // under 1 MiB for a package.
  return Sign(script + "\n" + std::string(1200 * 1024, '#') + "\n");
}

std::string SignedPackages::SignedDamagedProduct() {
  std::string package = testsupport::ReadFile(BRINDLE_PRODUCT_PACKAGE);
  package[package.size() * 3 / 4] ^= 0x55;  // inside the compressed payload, which ends the file
  return Sign(Padded(package));
}

std::string SignedPackages::UnsignedProduct() { return Padded(testsupport::ReadFile(BRINDLE_PRODUCT_PACKAGE)); }

std::string SignedPackages::TrustSettings() const {
  return "[Signature]\nPublisherCertificates=" + testing_pki::TestPki(folder_).CertFile("root") +
         "\nSystemTrustStore=0\n";
}

}  // namespace install::testing
