// brindle-sign-package: appends the package signature to a setup package.
//
//   brindle-sign-package --key KEY.pem --cert SIGNER.pem [--chain CHAIN.pem]... INPUT [OUTPUT]
//
// OUTPUT defaults to INPUT (signed in place, through a temporary file). Exit 0 on success,
// 1 when signing failed, 2 on a usage error.
#include <cstdio>
#include <string>

#include "tools/signing/PackageSigner.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: brindle-sign-package --key KEY.pem --cert SIGNER.pem [--chain CHAIN.pem]... "
               "[--signed-attributes] INPUT [OUTPUT]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  tools::SigningIdentity identity;
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--key" && hasValue) {
      identity.keyFile = argv[++i];
    } else if (arg == "--cert" && hasValue) {
      identity.certificateFile = argv[++i];
    } else if (arg == "--chain" && hasValue) {
      identity.chainFiles.push_back(argv[++i]);
    } else if (arg == "--signed-attributes") {
      identity.signedAttributes = true;
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else if (input.empty()) {
      input = arg;
    } else if (output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (identity.keyFile.empty() || identity.certificateFile.empty() || input.empty()) return Usage();
  if (output.empty()) output = input;

  std::string error;
  if (!tools::SignPackage(input, output, identity, &error)) {
    std::fprintf(stderr, "brindle-sign-package: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
