// Signed setup packages for the install tests: a throwaway CA made at run time, the product
// package of the build signed with it, and small packages of our own making. The settings
// file trusts that CA alone.
#pragma once

#include <string>

namespace install::testing {

class SignedPackages {
 public:
  // Makes the CA (once per test binary).
  static SignedPackages& Get();

  // The product package of the build (padded to the size a download needs), signed.
  std::string SignedProduct();
  // `script` as a package (a shell script), signed.
  std::string SignedScript(const std::string& script);
  // The product package, padded: not signed.
  std::string UnsignedProduct();
  // The product package with one byte of its payload changed, then signed: the signature
  // holds, the package cannot unpack itself.
  std::string SignedDamagedProduct();

  // The settings lines that make the signature check trust this CA alone.
  std::string TrustSettings() const;

 private:
  SignedPackages();
  std::string Sign(const std::string& bytes);
  std::string folder_;
};

}  // namespace install::testing
