/*
 * Checks one detached CMS signature over a package's content against caller-given trust anchors,
 * using OpenSSL throughout. VerifyCmsSignature runs the stages in a fixed order (structure, signer
 * key, content digest and signature, chain, usage) and returns at the first failing stage with a
 * verdict that pairs a trust result with a last-error code and a sentence. The helpers each serve
 * one stage and hold their OpenSSL objects in unique_ptr wrappers. Those wrappers, and the
 * error-queue guard, release or clear everything on every return path, success included.
 */
#include "platform/linux/CmsSignature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

// Adapts an OpenSSL free function to unique_ptr, so each object is released however the check
// returns.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
// CMS_get1_certs hands back a stack holding its own reference to each certificate, so the stack
// and every certificate in it are dropped together.
struct CertStackFree {
  void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
using CertStackPtr = std::unique_ptr<STACK_OF(X509), CertStackFree>;

// OpenSSL reports through a per-thread error queue that libcurl reads too; whatever this
// check left there must not surface as someone else's TLS error.
struct ErrorQueueGuard {
  ~ErrorQueueGuard() { ERR_clear_error(); }
};

// OpenSSL's security level for the whole chain: 112 bits, so no MD5 or SHA-1 certificate
// signature, RSA and DSA keys of 2048 bits or more, EC curves of 224 bits or more.
constexpr int kSecurityLevel = 2;
// The floor that level 2 sets for the chain, applied by hand to the signer's own key. A 1024-bit
// RSA key rates 80 bits and is refused; a 2048-bit one rates 112 and passes.
constexpr int kLeastSecurityBits = 112;

// A message that does not decode as expected reports "no signature" with a bad-message last error.
// Failed uses one code for both fields.
SignatureVerdict Malformed(const std::string& why) { return MakeVerdict(TRUST_E_NOSIGNATURE, CRYPT_E_BAD_MSG, why); }
SignatureVerdict Failed(uint32_t result, const std::string& why) { return MakeVerdict(result, result, why); }

// A missing object maps to NID_undef, so comparing it with an expected NID fails rather than
// dereferencing null.
int Nid(const ASN1_OBJECT* object) { return object ? OBJ_obj2nid(object) : NID_undef; }

// Hashes the content in 256 KiB pieces through the reader, so the package is never held whole. A
// 600 KiB content reads as 256, 256 and 88 KiB. A zero size hashes empty input, and any failed
// read fails the digest.
bool DigestContent(const EVP_MD* md, const PackageReader& read, uint64_t contentSize, std::vector<unsigned char>* out) {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return false;
  std::vector<char> buffer(256 * 1024);
  for (uint64_t offset = 0; offset < contentSize;) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), contentSize - offset));
    if (!read(offset, buffer.data(), chunk) || EVP_DigestUpdate(ctx.get(), buffer.data(), chunk) != 1) return false;
    offset += chunk;
  }
  unsigned int size = 0;
  // Sized to the largest digest, then trimmed to the length reported, e.g. 32 bytes for SHA-256.
  out->resize(EVP_MAX_MD_SIZE);
  if (EVP_DigestFinal_ex(ctx.get(), out->data(), &size) != 1) return false;
  out->resize(size);
  return true;
}

// With signed attributes the signature covers them, and they carry the content digest;
// without, it covers the content digest directly.
bool SignatureMatches(CMS_SignerInfo* si, X509* signer, const EVP_MD* md, const std::vector<unsigned char>& digest,
                      std::string* why) {
  // Any signed attribute at all selects the attribute path.
  if (CMS_signed_get_attr_count(si) > 0) {
    // Position -3 makes the lookup yield null unless the attribute occurs once with a single value
    // of the given type, so duplicates read as missing.
    auto* messageDigest = static_cast<ASN1_OCTET_STRING*>(
        CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
    auto* contentType = static_cast<ASN1_OBJECT*>(
        CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_contentType), -3, V_ASN1_OBJECT));
    if (!messageDigest || !contentType || Nid(contentType) != NID_pkcs7_data) {
      *why = "signed attributes lack one content type and one message digest";
      return false;
    }
    // Lengths are compared first, so memcmp never reads past either buffer.
    if (static_cast<size_t>(ASN1_STRING_length(messageDigest)) != digest.size() ||
        std::memcmp(ASN1_STRING_get0_data(messageDigest), digest.data(), digest.size()) != 0) {
      *why = "content digest does not match the signed digest";
      return false;
    }
    // CMS_SignerInfo_verify checks with the certificate attached to the SignerInfo, so the one
    // matched earlier is attached first.
    CMS_SignerInfo_set1_signer_cert(si, signer);
    if (CMS_SignerInfo_verify(si) != 1) {
      *why = "signature over the signed attributes does not verify";
      return false;
    }
    return true;
  }
  // Without attributes the signature is checked against the digest computed above. Naming the
  // digest on the key context lets an RSA key expect that algorithm's encoding.
  ASN1_OCTET_STRING* signature = CMS_SignerInfo_get0_signature(si);
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new(X509_get0_pubkey(signer), nullptr));
  if (!signature || !ctx || EVP_PKEY_verify_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_signature_md(ctx.get(), md) <= 0 ||
      EVP_PKEY_verify(ctx.get(), ASN1_STRING_get0_data(signature), ASN1_STRING_length(signature), digest.data(),
                      digest.size()) != 1) {
    *why = "signature does not match the content";
    return false;
  }
  return true;
}

// Translates OpenSSL's chain error into the trust result numbers the verdict carries. Any error
// not listed becomes "subject not trusted".
uint32_t ChainErrorToTrustResult(int error) {
  switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
      return CERT_E_UNTRUSTEDROOT;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return CERT_E_CHAINING;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return CERT_E_EXPIRED;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
      return TRUST_E_CERT_SIGNATURE;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
      return CERT_E_ROLE;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
      return CERT_E_PATHLENCONST;
    case X509_V_ERR_CERT_REVOKED:
      return CERT_E_REVOKED;
    case X509_V_ERR_CERT_REJECTED:
      return TRUST_E_EXPLICIT_DISTRUST;
    case X509_V_ERR_INVALID_PURPOSE:
      return CERT_E_WRONG_USAGE;
    default:
      return TRUST_E_SUBJECT_NOT_TRUSTED;
  }
}

// Every certificate of the PEM text into the store; false when one cannot be read.
bool AddPemCertificates(X509_STORE* store, const std::string& pem) {
  // Reading from the memory buffer stops at the first block that does not parse. Text with no
  // certificate at all returns false.
  std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return false;
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    // The store takes its own reference, so this copy is freed whether or not it was added.
    const bool ok = X509_STORE_add_cert(store, cert) == 1;
    X509_free(cert);
    if (!ok) return false;
    ++added;
  }
  return added > 0;
}

// The signer must carry an extended-usage list naming codeSigning, and a key-usage extension, when
// present, must allow digital signatures. An issuer without an extended-usage list passes; one
// with a list needs codeSigning or anyExtendedKeyUsage. Extensions OpenSSL marked invalid fail
// either way.
bool AllowsCodeSigning(X509* cert, bool isSigner) {
  uint32_t flags = X509_get_extension_flags(cert);
  if (flags & EXFLAG_INVALID) return false;
  bool restricted = flags & EXFLAG_XKUSAGE;
  uint32_t usage = X509_get_extended_key_usage(cert);
  if (isSigner) {
    // The signer must say so itself; an unrestricted certificate is not a code-signing one.
    if (!restricted || !(usage & XKU_CODE_SIGN)) return false;
    return !(flags & EXFLAG_KUSAGE) || (X509_get_key_usage(cert) & KU_DIGITAL_SIGNATURE);
  }
  return !restricted || (usage & (XKU_CODE_SIGN | XKU_ANYEKU));
}

}  // namespace

SignatureVerdict VerifyCmsSignature(const std::string& der, const PackageReader& read, uint64_t contentSize,
                                    const TrustAnchors& anchors) {
  // Its destructor clears the thread's error queue at every return below.
  ErrorQueueGuard clearErrors;

  // -- structure
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  // The decoder advances p past what it consumed, which the next test relies on.
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
  if (!cms) return MakeVerdict(TRUST_E_NOSIGNATURE, CRYPT_E_ASN1_BADTAG, "signature is not a DER CMS message");
  // The message must fill the DER exactly. With 1000 bytes of which the message takes 990, the
  // check refuses.
  if (p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) {
    return Malformed("bytes between the signature and its descriptor");
  }
  if (Nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) return Malformed("CMS message is not SignedData");
  // Only a detached message lets the digest be computed over the package bytes instead of an
  // embedded copy.
  if (CMS_is_detached(cms.get()) != 1) return Malformed("signature carries its own content");
  if (Nid(CMS_get0_eContentType(cms.get())) != NID_pkcs7_data) return Malformed("signed content is not data");
  STACK_OF(CMS_SignerInfo)* signerInfos = CMS_get0_SignerInfos(cms.get());
  if (!signerInfos || sk_CMS_SignerInfo_num(signerInfos) != 1) return Malformed("exactly one signer expected");
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signerInfos, 0);

  CertStackPtr certs(CMS_get1_certs(cms.get()));
  X509* signer = nullptr;
  // Takes the first carried certificate that matches the signer's identifier.
  for (int i = 0; certs && i < sk_X509_num(certs.get()) && !signer; ++i) {
    if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(certs.get(), i)) == 0) signer = sk_X509_value(certs.get(), i);
  }
  if (!signer || !X509_get0_pubkey(signer)) {
    return Failed(TRUST_E_NO_SIGNER_CERT, "the signer's certificate is not in the signature");
  }
  // A key that can be broken signs for anyone, whatever vouches for it.
  const int signerBits = EVP_PKEY_get_security_bits(X509_get0_pubkey(signer));
  if (signerBits < kLeastSecurityBits) {
    return Failed(TRUST_E_SUBJECT_NOT_TRUSTED,
                  "the signer's key is too weak (" + std::to_string(signerBits) + " bits of security)");
  }

  // -- content digest and signature
  X509_ALGOR* digestAlgorithm = nullptr;
  CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digestAlgorithm, nullptr);
  const ASN1_OBJECT* digestObject = nullptr;
  if (digestAlgorithm) X509_ALGOR_get0(&digestObject, nullptr, nullptr, digestAlgorithm);
  int digestNid = Nid(digestObject);
  // Only these three digests pass; a missing or unknown algorithm reads as NID_undef and is
  // refused here.
  if (digestNid != NID_sha256 && digestNid != NID_sha384 && digestNid != NID_sha512) {
    return Failed(NTE_BAD_ALGID, "digest algorithm not accepted (SHA-256, -384 or -512 required)");
  }
  const EVP_MD* md = EVP_get_digestbynid(digestNid);
  std::vector<unsigned char> digest;
  if (!md || !DigestContent(md, read, contentSize, &digest)) {
    return MakeVerdict(TRUST_E_NOSIGNATURE, ERROR_READ_FAULT, "cannot read the signed content");
  }
  std::string why;
  // The signature is checked before any chain work, so a tampered package reports a bad digest
  // whatever its chain.
  if (!SignatureMatches(si, signer, md, digest, &why)) return Failed(TRUST_E_BAD_DIGEST, why);

  // -- chain
  StorePtr store(X509_STORE_new());
  if (!store) return Failed(TRUST_E_SUBJECT_NOT_TRUSTED, "cannot build a trust store");
  // Adds OpenSSL's default certificate locations only when the caller asks for them.
  if (anchors.systemStore) X509_STORE_set_default_paths(store.get());
  if (!anchors.certificatesPem.empty() && !AddPemCertificates(store.get(), anchors.certificatesPem)) {
    return Failed(TRUST_E_SUBJECT_NOT_TRUSTED, "the built-in publisher certificates cannot be read");
  }
  std::string unreadable;
  for (const std::string& file : anchors.certificateFiles) {
    // An anchor file that cannot be read only ever narrows trust, so the check goes on.
    if (X509_STORE_load_file(store.get(), file.c_str()) != 1) unreadable += " " + file;
  }
  // Any certificate in the store ends the chain, so an intermediate placed among the anchors is
  // enough without its root.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
  StoreCtxPtr ctx(X509_STORE_CTX_new());
  // The signer is the chain's start; the certificates carried in the message serve as untrusted
  // intermediates.
  if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), signer, certs.get()) != 1) {
    return Failed(TRUST_E_SUBJECT_NOT_TRUSTED, "cannot start the chain check");
  }
  X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
  // Applies level 2 to every signature and key in the chain that is built.
  X509_VERIFY_PARAM_set_auth_level(X509_STORE_CTX_get0_param(ctx.get()), kSecurityLevel);
  if (X509_verify_cert(ctx.get()) != 1) {
    int error = X509_STORE_CTX_get_error(ctx.get());
    std::string detail = std::string("certificate chain: ") + X509_verify_cert_error_string(error);
    // Anchor files that could not be read are named only when the chain fails, where they may
    // explain it.
    if (!unreadable.empty()) detail += "; unreadable anchor files:" + unreadable;
    return Failed(ChainErrorToTrustResult(error), detail);
  }

  // -- usage
  if (!AllowsCodeSigning(signer, true)) {
    return Failed(CERT_E_WRONG_USAGE, "the signer's certificate is not for code signing");
  }
  // Entry 0 of the built chain is the signer, already checked under the stricter rule; the loop
  // covers its issuers up to the anchor.
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx.get());
  for (int i = 1; chain && i < sk_X509_num(chain); ++i) {
    if (!AllowsCodeSigning(sk_X509_value(chain, i), false)) {
      return Failed(CERT_E_WRONG_USAGE, "an issuer of the signer's certificate excludes code signing");
    }
  }
  // The success result carries a last error of zero.
  return MakeVerdict(kTrustSuccess, 0, "signature verified");
}

}  // namespace platform
