// Writes a seed corpus for the package-signature fuzzer into FOLDER: packages signed by a
// throwaway CA (EC and RSA signers, with and without signed attributes, with a chain) and
// FOLDER/anchors.pem, the root to pass as $BRINDLE_FUZZ_ANCHORS.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/signing/PackageSigner.h"
#include "tools/signing/testing/TestPki.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  std::string out = argv[1];
  std::string pkiDir = out + "/../pki";
  std::filesystem::create_directories(out);
  std::filesystem::create_directories(pkiDir);
  testing_pki::TestPki pki(pkiDir);
  testing_pki::CertOptions rsa;
  rsa.keyType = testing_pki::KeyType::Rsa2048;
  if (!pki.MakeRoot("root") || !pki.Make("inter", "root", testing_pki::TestPki::CaOptions()) ||
      !pki.Make("signer", "inter", {}) || !pki.Make("rsa", "root", rsa)) {
    std::fprintf(stderr, "cannot make the test CA\n");
    return 1;
  }
  std::filesystem::copy_file(pki.CertFile("root"), out + "/../anchors.pem",
                             std::filesystem::copy_options::overwrite_existing);
  std::string content = pkiDir + "/content";
  std::ofstream(content, std::ios::binary) << "#!/bin/sh\necho setup\nexit 0\n";

  struct Seed {
    const char* name;
    tools::SigningIdentity identity;
  };
  tools::SigningIdentity attributes = pki.Identity("signer", {"inter"});
  attributes.signedAttributes = true;
  const Seed seeds[] = {
      {"ec-chain.exe", pki.Identity("signer", {"inter"})},
      {"ec-chain-root.exe", pki.Identity("signer", {"inter", "root"})},
      {"ec-attributes.exe", attributes},
      {"rsa.exe", pki.Identity("rsa", {})},
  };
  for (const Seed& seed : seeds) {
    std::string error;
    if (!tools::SignPackage(content, out + "/" + seed.name, seed.identity, &error)) {
      std::fprintf(stderr, "%s: %s\n", seed.name, error.c_str());
      return 1;
    }
  }
  return 0;
}
