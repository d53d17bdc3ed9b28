// Setup-package signatures: this platform's counterpart of an Authenticode check.
//
// A signed package ends with a detached CMS (PKCS#7) SignedData over every byte before it,
// in the layout Linux uses for signed kernel modules, except that the SignedData carries the
// signer's certificate chain:
//
//   [content][DER SignedData: sig_len bytes][descriptor: 12 bytes][magic: 28 bytes]
//
//   descriptor = algo 0, hash 0, id_type 2 (PKCS#7), signer_len 0, key_id_len 0,
//                three zero bytes, sig_len as a big-endian u32
//   magic      = "~Module signature appended~\n"
//
// VerifyPackageSignature checks the content digest, the signature, the chain up to a trust
// anchor and the codeSigning extended key usage of the signer, and answers with the code the
// Windows trust API would have given (constants below), so callers keep the Windows texts.
// It streams the content; a package is never read into memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- the Windows trust results this check answers with ----------------------------------

constexpr uint32_t kTrustSuccess = 0;
constexpr uint32_t TRUST_E_NOSIGNATURE = 0x800B0100;
constexpr uint32_t TRUST_E_SUBJECT_FORM_UNKNOWN = 0x800B0003;
constexpr uint32_t TRUST_E_PROVIDER_UNKNOWN = 0x800B0001;
constexpr uint32_t TRUST_E_SUBJECT_NOT_TRUSTED = 0x800B0004;
constexpr uint32_t TRUST_E_EXPLICIT_DISTRUST = 0x800B0111;
constexpr uint32_t TRUST_E_BAD_DIGEST = 0x80096010;
constexpr uint32_t TRUST_E_NO_SIGNER_CERT = 0x80096002;
constexpr uint32_t TRUST_E_CERT_SIGNATURE = 0x80096004;
constexpr uint32_t CRYPT_E_SECURITY_SETTINGS = 0x80092026;
constexpr uint32_t CRYPT_E_BAD_MSG = 0x8009200D;
constexpr uint32_t CRYPT_E_ASN1_BADTAG = 0x8009310B;
constexpr uint32_t NTE_BAD_ALGID = 0x80090008;
constexpr uint32_t CERT_E_EXPIRED = 0x800B0101;
constexpr uint32_t CERT_E_ROLE = 0x800B0103;
constexpr uint32_t CERT_E_PATHLENCONST = 0x800B0104;
constexpr uint32_t CERT_E_UNTRUSTEDROOT = 0x800B0109;
constexpr uint32_t CERT_E_CHAINING = 0x800B010A;
constexpr uint32_t CERT_E_REVOKED = 0x800B010C;
constexpr uint32_t CERT_E_WRONG_USAGE = 0x800B0110;
// Win32 errors the "last error" may hold when the file itself cannot be read.
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_READ_FAULT = 30;

// ---- the trailer ---------------------------------------------------------------------------

constexpr std::string_view kSignatureMagic{"~Module signature appended~\n", 28};
constexpr size_t kSignatureDescriptorSize = 12;
constexpr size_t kSignatureTrailerSize = kSignatureDescriptorSize + 28;  // 40
constexpr uint8_t kSignatureIdPkcs7 = 2;
// No honest signature comes near this (a chain of a few certificates is a few KiB); a larger
// sig_len is refused before anything is allocated for it.
constexpr uint32_t kMaxSignatureSize = 1u << 20;

enum class TrailerStatus {
  Ok,
  NoTrailer,   // shorter than the trailer, or no magic: the file is not signed
  Malformed,   // the magic is there but the descriptor is not one we accept
};

struct SignatureTrailer {
  uint32_t signatureSize = 0;   // sig_len
  uint64_t contentSize = 0;     // bytes covered by the signature: everything before the DER
};

// Reads the trailer from the last kSignatureTrailerSize bytes of a file of fileSize bytes
// (`tail` holds min(fileSize, 40) bytes). Refuses sig_len 0, sig_len not smaller than what
// precedes the descriptor (some content must be signed), sig_len above kMaxSignatureSize,
// id_type other than 2 and any non-zero reserved byte.
TrailerStatus ParseSignatureTrailer(std::string_view tail, uint64_t fileSize, SignatureTrailer* out);

// The 40 bytes that follow a DER signature of `signatureSize` bytes.
std::string EncodeSignatureTrailer(uint32_t signatureSize);

// ---- verification ------------------------------------------------------------------------

// What a package's chain may end at. Every certificate named here is trusted as an anchor, a
// publisher's own leaf or intermediate included.
struct TrustAnchors {
  // The system's CA certificates: a TLS trust list with no code-signing purpose, so off unless
  // asked for.
  bool systemStore = false;
  std::string certificatesPem;                // PEM text of built-in publisher certificates
  std::vector<std::string> certificateFiles;  // PEM files of further publisher certificates
};

struct SignatureVerdict {
  uint32_t result = TRUST_E_NOSIGNATURE;  // what WinVerifyTrust would return
  uint32_t lastError = 0;                 // what GetLastError would give after it
  std::string detail;                     // why, for the log

  bool Verified() const { return result == kTrustSuccess; }
};

// Verifies the file at `path`. Never throws; every failure is a verdict.
SignatureVerdict VerifyPackageSignature(const std::string& path, const TrustAnchors& anchors);

// The same over any random-access source of `size` bytes: `read(offset, buffer, length)`
// fills buffer and returns false on a short read. For in-memory packages and the fuzzer.
using PackageReader = std::function<bool(uint64_t offset, void* buffer, size_t length)>;
SignatureVerdict VerifyPackageSignature(const PackageReader& read, uint64_t size, const TrustAnchors& anchors);

}  // namespace platform
