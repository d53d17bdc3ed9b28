// The trailer codec: pure byte work, shared by the verifier and the signing tool.
#include "platform/PackageSignature.h"

namespace platform {

namespace {
// Descriptor offsets (struct module_signature of the kernel).
constexpr size_t kAlgo = 0, kHash = 1, kIdType = 2, kSignerLen = 3, kKeyIdLen = 4, kPad = 5, kSigLen = 8;
}  // namespace

TrailerStatus ParseSignatureTrailer(std::string_view tail, uint64_t fileSize, SignatureTrailer* out) {
  if (fileSize < kSignatureTrailerSize || tail.size() < kSignatureTrailerSize) return TrailerStatus::NoTrailer;
  tail = tail.substr(tail.size() - kSignatureTrailerSize);
  if (tail.substr(kSignatureDescriptorSize) != kSignatureMagic) return TrailerStatus::NoTrailer;

  auto byte = [&](size_t i) { return static_cast<uint8_t>(tail[i]); };
  // Every field but id_type and sig_len is reserved and must be zero: a descriptor with other
  // values was made by a tool whose meaning we do not know, so it is not trusted to mean ours.
  if (byte(kIdType) != kSignatureIdPkcs7) return TrailerStatus::Malformed;
  for (size_t i : {kAlgo, kHash, kSignerLen, kKeyIdLen, kPad, kPad + 1, kPad + 2}) {
    if (byte(i) != 0) return TrailerStatus::Malformed;
  }
  uint32_t sigLen = (uint32_t(byte(kSigLen)) << 24) | (uint32_t(byte(kSigLen + 1)) << 16) |
                    (uint32_t(byte(kSigLen + 2)) << 8) | uint32_t(byte(kSigLen + 3));
  uint64_t beforeDescriptor = fileSize - kSignatureTrailerSize;
  if (sigLen == 0 || sigLen >= beforeDescriptor || sigLen > kMaxSignatureSize) return TrailerStatus::Malformed;

  out->signatureSize = sigLen;
  out->contentSize = beforeDescriptor - sigLen;
  return TrailerStatus::Ok;
}

std::string EncodeSignatureTrailer(uint32_t signatureSize) {
  std::string trailer(kSignatureDescriptorSize, '\0');
  trailer[kIdType] = static_cast<char>(kSignatureIdPkcs7);
  for (int i = 0; i < 4; ++i) trailer[kSigLen + i] = static_cast<char>((signatureSize >> (24 - 8 * i)) & 0xff);
  trailer.append(kSignatureMagic);
  return trailer;
}

}  // namespace platform
