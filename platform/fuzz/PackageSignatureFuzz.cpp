// libFuzzer target: any byte string taken as a whole package, through the trailer parser, the
// DER decoder and every check behind them. Trust anchors come from $BRINDLE_FUZZ_ANCHORS (a
// PEM file), so a seed corpus of really signed packages (make_fuzz_seeds) reaches the
// chain and usage checks as well.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/PackageSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::TrustAnchors anchors = [] {
    platform::TrustAnchors a;
    a.systemStore = false;
    if (const char* file = std::getenv("BRINDLE_FUZZ_ANCHORS")) a.certificateFiles.push_back(file);
    return a;
  }();
  platform::PackageReader read = [data, size](uint64_t offset, void* buffer, size_t length) {
    if (offset > size || length > size - offset) return false;
    if (length > 0) std::memcpy(buffer, data + offset, length);
    return true;
  };
  platform::SignatureVerdict verdict = platform::VerifyPackageSignature(read, size, anchors);

  // A verified package always has a trailer the parser accepts, and a verdict always says why.
  platform::SignatureTrailer trailer;
  std::string_view whole(reinterpret_cast<const char*>(data), size);
  if (verdict.Verified() && platform::ParseSignatureTrailer(whole, size, &trailer) != platform::TrailerStatus::Ok) {
    std::abort();
  }
  if (verdict.detail.empty()) std::abort();
  return 0;
}
