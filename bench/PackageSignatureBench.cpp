// Package signature speed against the OpenSSL command line on the same package, in one run:
//   verify: VerifyPackageSignature   vs  openssl cms -verify (same detached signature)
//   floor:  openssl dgst -sha256 over the content (no check can be faster than its digest)
//   sign:   SignPackage              vs  openssl cms -sign -binary -noattr
//
//   package_signature_bench [MiB, default 256]
//
// Each figure is the best of three runs; ratios below 1 mean we are faster.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/PackageSignature.h"
#include "platform/Platform.h"
#include "tools/signing/PackageSigner.h"
#include "tools/signing/testing/TestPki.h"

namespace fs = std::filesystem;

namespace {

// Times `run` three times on the steady clock and keeps the fastest; a single failing run makes
// the whole figure -1, which main counts as a failure. With runs of 2.1 s, 1.9 s and 2.0 s it
// returns 1.9.
double BestSeconds(const std::function<bool()>& run) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!run()) return -1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Runs the openssl binary at its fixed path with `args` and waits without a time limit; a run
// succeeds only if the process starts, exits normally and returns exit code 0.
bool Openssl(const std::vector<std::string>& args) {
  int error = 0;
  auto process = platform::Platform::Current().Spawn({"/usr/bin/openssl", args, ""}, &error);
  return process && process->Wait(-1) == platform::WaitResult::Exited && process->ExitCode() == 0;
}

void Row(const char* what, double ours, double peer, const char* peerName) {
  std::printf("%-8s ours %7.3f s   %-22s %7.3f s   ratio %.2f\n", what, ours, peerName, peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  long mib = argc > 1 ? std::atol(argv[1]) : 256;
  // The folder name carries this process's id, so runs at the same time get separate folders; it
  // is removed at the end.
  std::string dir = platform::Platform::Current().TempFolder() + "/brindle-signature-bench-" +
                    std::to_string(platform::Platform::Current().OwnPid());
  fs::create_directories(dir);
  testing_pki::TestPki pki(dir);
  // TestPki makes a root and a signer issued by it in the folder; the signer's key signs and the
  // root certificate is the only trust anchor for verifying.
  if (!pki.MakeRoot("root") || !pki.Make("signer", "root", {})) return 1;

  std::string content = dir + "/content.exe";
  {
    // One 1 MiB block of pseudo-random bytes from a fixed seed, so every run writes the same
    // content.
    std::vector<char> block(1 << 20);
    std::mt19937 random(1);
    for (char& c : block) c = static_cast<char>(random());
    std::ofstream out(content, std::ios::binary);
    for (long i = 0; i < mib; ++i) {
      // The first byte takes the block's index so that consecutive blocks differ; the content is
      // `mib` MiB in all, 256 MiB by default.
      block[0] = static_cast<char>(i);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  std::printf("package of %ld MiB\n", mib);

  std::string package = dir + "/signed.exe";
  std::string der = dir + "/sig.der";
  tools::SigningIdentity identity = pki.Identity("signer", {});
  // The signed package is removed before each of the three runs, so each timing writes it afresh.
  double sign = BestSeconds([&] {
    std::string error;
    fs::remove(package);
    return tools::SignPackage(content, package, identity, &error);
  });
  // openssl writes only a detached DER signature to sig.der, which the openssl verify below reads
  // back together with the unchanged content.
  double signPeer = BestSeconds([&] {
    return Openssl({"cms", "-sign", "-binary", "-noattr", "-md", "sha256", "-signer", pki.CertFile("signer"),
                    "-inkey", pki.KeyFile("signer"), "-in", content, "-outform", "DER", "-out", der});
  });

  platform::TrustAnchors anchors;
  anchors.certificateFiles = {pki.CertFile("root")};
  // Needs the signing runs above to have happened first, since it reads `package` written by
  // SignPackage and checks it against the root certificate.
  double verify = BestSeconds([&] { return platform::VerifyPackageSignature(package, anchors).Verified(); });
  double verifyPeer = BestSeconds([&] {
    return Openssl({"cms", "-verify", "-binary", "-inform", "DER", "-in", der, "-content", content, "-CAfile",
                    pki.CertFile("root"), "-purpose", "any", "-out", "/dev/null"});
  });
  // Hashing the whole content is the least work any check must do, so this time is the floor for
  // verifying.
  double digest = BestSeconds([&] { return Openssl({"dgst", "-sha256", "-out", "/dev/null", content}); });

  Row("verify", verify, verifyPeer, "openssl cms -verify");
  // Sets our verify against the bare SHA-256 digest of the same content, showing how close the
  // check comes to its floor.
  Row("floor", verify, digest, "openssl dgst -sha256");
  Row("sign", sign, signPeer, "openssl cms -sign");
  fs::remove_all(dir);
  // Only the four signing and verifying figures decide the exit status; a failed digest run still
  // prints but leaves it at 0.
  return verify < 0 || verifyPeer < 0 || sign < 0 || signPeer < 0 ? 1 : 0;
}
