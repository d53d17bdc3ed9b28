/*
 * Signs a setup package by appending a detached CMS signature and a trailer to its bytes.
 * SignPackage refuses an empty input or one whose tail already holds the signature magic
 * (AlreadySigned). MakeSignature then loads the key and the signer certificate, checks that they
 * belong together, builds a SHA-256 SignedData, embeds the chain certificates and streams the file
 * through CMS_final, which yields DER bytes. SignPackage writes the input, that DER and the
 * encoded trailer to a temporary file beside the output and renames it over the output.
 * OpenSslError drains OpenSSL's error queue into each failure message.
 */
#include "tools/signing/PackageSigner.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/PackageSignature.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// These deleters let every OpenSSL object in MakeSignature be freed on each of its many early
// returns.
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct KeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509* x) const { X509_free(x); } };
struct CmsFree { void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); } };
using BioPtr = std::unique_ptr<BIO, BioFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;

// Pops every queued error, not just the first, so the message lists all causes and leaves the
// queue empty for the next operation.
std::string OpenSslError(const std::string& what) {
  std::string text = what;
  char buffer[256];
  for (unsigned long e = ERR_get_error(); e != 0; e = ERR_get_error()) {
    ERR_error_string_n(e, buffer, sizeof buffer);
    text += std::string(": ") + buffer;
  }
  return text;
}

// Never prompts on a terminal for a passphrase (a build must not hang on an encrypted key).
int NoPassphrase(char*, int, int, void*) { return -1; }

// Reads PEM certificates in file order until one fails to parse; an unopenable file leaves bio
// null, so the loop never runs and the result is empty, which callers report as an error.
std::vector<CertPtr> ReadCertificates(const std::string& file) {
  std::vector<CertPtr> certs;
  BioPtr bio(BIO_new_file(file.c_str(), "r"));
  while (bio) {
    X509* cert = PEM_read_bio_X509(bio.get(), nullptr, NoPassphrase, nullptr);
    if (!cert) break;
    certs.emplace_back(cert);
  }
  ERR_clear_error();  // the end of the file reads as an error
  return certs;
}

bool AlreadySigned(const std::string& input) {
  // Opening at the end makes tellg give the file size; for a missing file the stream is failed and
  // the check below returns false.
  std::ifstream in(input, std::ios::binary | std::ios::ate);
  auto size = static_cast<uint64_t>(in.tellg());
  if (!in || size < platform::kSignatureTrailerSize) return false;
  std::string tail(platform::kSignatureTrailerSize, '\0');
  in.seekg(static_cast<std::streamoff>(size - tail.size()));
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  // The trailer is the descriptor followed by the magic, so only the bytes after the descriptor
  // are compared.
  return tail.substr(platform::kSignatureDescriptorSize) == platform::kSignatureMagic;
}

bool MakeSignature(const std::string& input, const SigningIdentity& identity, std::string* der, std::string* error) {
  BioPtr keyBio(BIO_new_file(identity.keyFile.c_str(), "r"));
  // With NoPassphrase as the callback, an encrypted key reads as null and fails here instead of
  // waiting for input.
  KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, NoPassphrase, nullptr) : nullptr);
  if (!key) return *error = OpenSslError("cannot read the private key " + identity.keyFile), false;
  std::vector<CertPtr> signerCerts = ReadCertificates(identity.certificateFile);
  if (signerCerts.empty()) return *error = "no certificate in " + identity.certificateFile, false;
  X509* signer = signerCerts.front().get();
  // Without this check CMS_add1_signer would pair a certificate with a key that cannot verify it.
  if (X509_check_private_key(signer, key.get()) != 1) {
    return *error = OpenSslError("the key does not belong to the certificate"), false;
  }

  // CMS_PARTIAL keeps CMS_sign from finishing, so the signer and the chain can be added before
  // CMS_final; CMS_DETACHED leaves the package out of the signature, and CMS_BINARY keeps its
  // bytes from text translation.
  unsigned int flags = CMS_BINARY | CMS_DETACHED | CMS_PARTIAL | CMS_NOSMIMECAP;
  if (!identity.signedAttributes) flags |= CMS_NOATTR;
  CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  if (!cms || !CMS_add1_signer(cms.get(), signer, key.get(), EVP_sha256(), flags)) {
    return *error = OpenSslError("cannot set up the signature"), false;
  }
  for (const std::string& file : identity.chainFiles) {
    std::vector<CertPtr> chain = ReadCertificates(file);
    if (chain.empty()) return *error = "no certificate in " + file, false;
    for (const CertPtr& cert : chain) {
      // The signer is skipped when a chain file repeats it, because CMS_add1_signer already
      // embedded it and it would otherwise appear twice.
      if (X509_cmp(cert.get(), signer) != 0 && !CMS_add1_cert(cms.get(), cert.get())) {
        return *error = OpenSslError("cannot embed a chain certificate"), false;
      }
    }
  }
  // CMS_final streams the content through the digest; the package is never held in memory.
  BioPtr content(BIO_new_file(input.c_str(), "rb"));
  if (!content) return *error = "cannot open " + input, false;
  if (CMS_final(cms.get(), content.get(), nullptr, flags) != 1) {
    return *error = OpenSslError("cannot sign " + input), false;
  }
  // The first call, given no buffer, only measures; the second writes into der and advances p.
  int size = i2d_CMS_ContentInfo(cms.get(), nullptr);
  if (size <= 0) return *error = OpenSslError("cannot encode the signature"), false;
  der->assign(static_cast<size_t>(size), '\0');
  auto* p = reinterpret_cast<unsigned char*>(der->data());
  i2d_CMS_ContentInfo(cms.get(), &p);
  return true;
}

}  // namespace

bool SignPackage(const std::string& input, const std::string& output, const SigningIdentity& identity,
                 std::string* error) {
  std::error_code ec;
  // file_size reports an error through ec with a non-zero result, hence the separate ec test; a
  // zero-byte file is refused as well.
  if (fs::file_size(input, ec) == 0 || ec) return *error = "nothing to sign in " + input, false;
  if (AlreadySigned(input)) return *error = input + " already carries a signature", false;
  std::string der;
  if (!MakeSignature(input, identity, &der, error)) return false;
  // The size is bounded before anything is written, which also makes the uint32_t cast of
  // der.size() below lossless.
  if (der.size() > platform::kMaxSignatureSize) return *error = "signature too large", false;

  // The temporary sits beside the output so the rename stays on one file system; when output
  // equals input, the input has been read completely before the rename replaces it.
  std::string temporary = output + ".signing";
  {
    std::ifstream in(input, std::ios::binary);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!in || !out) return *error = "cannot write " + temporary, false;
    // Copies every byte of the input unchanged, so the signature that follows covers exactly this
    // prefix.
    out << in.rdbuf();
    out << der << platform::EncodeSignatureTrailer(static_cast<uint32_t>(der.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return *error = "cannot write " + temporary, false;
    }
  }
  // The signed package takes the input's permission bits, so an executable setup stays executable;
  // ec is reused and overwritten by the rename, so this step does not stop the signing.
  fs::permissions(temporary, fs::status(input, ec).permissions(), ec);
  fs::rename(temporary, output, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return *error = "cannot replace " + output, false;
  }
  return true;
}

}  // namespace tools
