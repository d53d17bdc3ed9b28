/*
 * Generates keys and X.509 v3 certificates at run time and stores them as PEM files under
 * TestPki's folder. Make creates a fresh key, reads the issuer's certificate and key back from
 * their files when an issuer is named (so an issuer must be made first), fills the serial,
 * validity, subject and extensions, signs with the issuer's key or, when self-signed, with its
 * own, then writes both files. Identity turns names that were made into the file paths SignPackage
 * takes.
 */
#include "tools/signing/testing/TestPki.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <memory>

namespace testing_pki {

namespace {

struct KeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509* x) const { X509_free(x); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// Any type other than the two RSA sizes gets an EC P-256 key.
KeyPtr NewKey(KeyType type) {
  if (type == KeyType::Rsa2048) return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048}));
  if (type == KeyType::Rsa1024) return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{1024}));
  return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  // The context names issuer and subject so that "hash" and "keyid:always" can be computed from
  // their keys.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  bool added = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

// PEM_read_bio_X509 and PEM_read_bio_PrivateKey share the (bio, out, callback, user) shape, so one
// helper serves both; an unopenable file yields null.
template <typename Read>
auto ReadPem(const std::string& file, Read read) {
  BioPtr bio(BIO_new_file(file.c_str(), "r"));
  return bio ? read(bio.get(), nullptr, nullptr, nullptr) : nullptr;
}

// isKey picks which object is written and the other pointer is ignored; the key is written without
// a cipher, so the signer, which refuses passphrases, can read it.
bool WritePem(const std::string& file, X509* cert, EVP_PKEY* key, bool isKey) {
  BioPtr bio(BIO_new_file(file.c_str(), "w"));
  if (!bio) return false;
  return isKey ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1
               : PEM_write_bio_X509(bio.get(), cert) == 1;
}

}  // namespace

bool TestPki::Make(const std::string& name, const std::string& issuer, const CertOptions& options) {
  // Static and atomic, so each certificate made in the process gets a distinct serial, across
  // every TestPki instance.
  static std::atomic<long> serial{1};
  KeyPtr key = NewKey(options.keyType);
  CertPtr cert(X509_new());
  if (!key || !cert) return false;
  CertPtr issuerCert(issuer.empty() ? nullptr : ReadPem(CertFile(issuer), PEM_read_bio_X509));
  KeyPtr issuerKey(issuer.empty() ? nullptr : ReadPem(KeyFile(issuer), PEM_read_bio_PrivateKey));
  if (!issuer.empty() && (!issuerCert || !issuerKey)) return false;

  X509_set_version(cert.get(), X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  // Days become seconds from now: the defaults -1 and 30 give -86400 and 2592000, valid from a day
  // ago to thirty days ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), options.validFromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), options.validToDays * 86400);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Brindle tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  // A self-signed certificate is its own issuer, so its issuer name is its own subject and its
  // extensions are computed against itself.
  X509* signerCert = issuerCert ? issuerCert.get() : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signerCert));

  bool ok = AddExtension(cert.get(), signerCert, NID_subject_key_identifier, "hash") &&
            AddExtension(cert.get(), signerCert, NID_authority_key_identifier, "keyid:always");
  // Only a CA may sign certificates; a leaf gets CA:FALSE and may only sign data such as a
  // package.
  if (options.ca) {
    ok = ok && AddExtension(cert.get(), signerCert, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert.get(), signerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    ok = ok && AddExtension(cert.get(), signerCert, NID_basic_constraints, "critical,CA:FALSE") &&
         AddExtension(cert.get(), signerCert, NID_key_usage, "critical,digitalSignature");
  }
  // An empty value omits the extension, as CaOptions arranges for authorities.
  if (!options.extendedKeyUsage.empty()) {
    ok = ok && AddExtension(cert.get(), signerCert, NID_ext_key_usage, options.extendedKeyUsage);
  }
  EVP_PKEY* signingKey = issuerKey ? issuerKey.get() : key.get();
  // An unknown digest name gives null here, which makes Make return false.
  const EVP_MD* digest = EVP_get_digestbyname(options.signatureDigest.c_str());
  ok = ok && digest && X509_sign(cert.get(), signingKey, digest) > 0;
  // Returns true only once both files exist; the key is written first.
  return ok && WritePem(KeyFile(name), nullptr, key.get(), true) && WritePem(CertFile(name), cert.get(), nullptr, false);
}

// Builds paths only: it does not check that the files exist, and signedAttributes keeps its
// default of off.
tools::SigningIdentity TestPki::Identity(const std::string& name, std::initializer_list<std::string> chain) const {
  tools::SigningIdentity identity;
  identity.keyFile = KeyFile(name);
  identity.certificateFile = CertFile(name);
  for (const std::string& issuer : chain) identity.chainFiles.push_back(CertFile(issuer));
  return identity;
}

}  // namespace testing_pki
