// The OpenSSL half of the package check: a detached CMS SignedData over the first
// contentSize bytes of a package.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/PackageSignature.h"

namespace platform {

inline SignatureVerdict MakeVerdict(uint32_t result, uint32_t lastError, std::string detail) {
  SignatureVerdict v;
  v.result = result;
  v.lastError = lastError;
  v.detail = std::move(detail);
  return v;
}

// Checks, in this order: the DER is one detached SignedData over id-data with exactly one
// signer whose certificate it carries, with a key of at least 112 bits of security; the digest
// algorithm is SHA-256/384/512; the streamed content digest and the signature (with or without
// signed attributes); the chain up to an anchor at OpenSSL's security level 2 (no MD5 or
// SHA-1 certificate signatures, no short keys), verified with purpose "any" because OpenSSL
// 3.0 has no code-signing purpose and its default S/MIME purpose refuses code-signing
// certificates; then codeSigning usage on the signer and on every chain certificate that
// restricts its extended usage.
SignatureVerdict VerifyCmsSignature(const std::string& der, const PackageReader& read, uint64_t contentSize,
                                    const TrustAnchors& anchors);

}  // namespace platform
