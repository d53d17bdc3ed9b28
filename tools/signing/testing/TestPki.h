// A throwaway certificate authority for tests: keys and certificates made at run time with
// OpenSSL and written as PEM files into a folder of the test's sandbox. No key is committed.
#pragma once

#include <string>

#include "tools/signing/PackageSigner.h"

namespace testing_pki {

enum class KeyType { EcP256, Rsa2048, Rsa1024 };

struct CertOptions {
  bool ca = false;
  // The extendedKeyUsage value in OpenSSL's configuration syntax; empty: no such extension.
  std::string extendedKeyUsage = "codeSigning";
  long validFromDays = -1;  // relative to now
  long validToDays = 30;
  KeyType keyType = KeyType::EcP256;
  // The digest of the issuer's signature on the certificate: "SHA256", or a weak one ("MD5",
  // "SHA1") to show it refused.
  std::string signatureDigest = "SHA256";
};

class TestPki {
 public:
  explicit TestPki(std::string folder) : folder_(std::move(folder)) {}

  // Makes `name`.key and `name`.pem: self-signed when `issuer` is empty, else issued by it.
  // False when OpenSSL refused (the test then fails on its assertion).
  bool Make(const std::string& name, const std::string& issuer, const CertOptions& options);
  bool MakeRoot(const std::string& name) { return Make(name, "", CaOptions()); }

  std::string CertFile(const std::string& name) const { return folder_ + "/" + name + ".pem"; }
  std::string KeyFile(const std::string& name) const { return folder_ + "/" + name + ".key"; }
  // The signer `name` with the given issuing certificates embedded.
  tools::SigningIdentity Identity(const std::string& name, std::initializer_list<std::string> chain) const;

  static CertOptions CaOptions() {
    CertOptions o;
    o.ca = true;
    o.extendedKeyUsage.clear();
    return o;
  }

 private:
  std::string folder_;
};

}  // namespace testing_pki
