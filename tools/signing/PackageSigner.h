// Appends a package signature (see platform/PackageSignature.h): a detached CMS SignedData
// over the whole input, SHA-256, carrying the signer certificate and its chain, followed by
// the kernel-module descriptor and magic.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct SigningIdentity {
  std::string keyFile;                  // PEM private key of the signer, unencrypted
  std::string certificateFile;          // PEM certificate of the signer
  std::vector<std::string> chainFiles;  // PEM files of the issuing certificates to embed
  // Off (the default), the signature covers the content directly, as `openssl cms -sign
  // -noattr` makes it; on, it covers signed attributes that carry the content digest.
  bool signedAttributes = false;
};

// Signs `input` and writes the signed package to `output` (which may be `input`), through a
// temporary file beside it, so `output` is either the old file or the complete signed one.
// A file that already ends in a signature is refused. False with a reason in *error.
bool SignPackage(const std::string& input, const std::string& output, const SigningIdentity& identity,
                 std::string* error);

}  // namespace tools
