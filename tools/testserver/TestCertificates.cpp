/*
 * Builds a two-level chain for loopback TLS: a self-signed P-256 CA and a localhost server
 * certificate it signs. They are written as ca.pem, server.pem and server-key.pem in the folder.
 * Clients trust ca.pem, and the server presents server.pem with its key. The CA key stays in
 * memory and is freed on return.
 */
#include "tools/testserver/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace testserver {

namespace {

struct KeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509* c) const { X509_free(c); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// The context names issuer and subject so that "hash" and "keyid:always" can be computed;
// X509_add_ext copies the extension, so it is freed either way.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

Cert MakeCert(EVP_PKEY* subjectKey, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
              bool ca) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  // The value is zero-based: 2 means X.509 v3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // One hour back, so a client clock slightly behind still accepts it; valid for 30 days.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
  X509_set_pubkey(cert.get(), subjectKey);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Brindle test"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                             0);
  // With no issuer the certificate signs itself, so its issuer name copies its own subject, which
  // must already be filled in above.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The CA's subject key identifier is what the server's "keyid:always" authority key identifier
  // copies.
  bool ok = ca ? AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
                     AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                     AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash")
               : AddExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE") &&
                     AddExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
                     AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
                     AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  // A failed extension or signature frees the certificate and returns null.
  if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) return nullptr;
  return cert;
}

bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // The key is written unencrypted, and the fclose result counts, so a failed flush fails the
  // write.
  bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool MakeTestCertificates(const std::string& folder, TestCertificates* out) {
  Key caKey(EVP_EC_gen("P-256"));
  Key serverKey(EVP_EC_gen("P-256"));
  if (!caKey || !serverKey) return false;
  Cert ca = MakeCert(caKey.get(), "Brindle test CA", nullptr, caKey.get(), 1, true);
  if (!ca) return false;
  Cert server = MakeCert(serverKey.get(), "localhost", ca.get(), caKey.get(), 2, false);
  if (!server) return false;
  // Paths are set before writing, so after a false return they may name missing or partial files.
  out->caCertPath = folder + "/ca.pem";
  out->serverCertPath = folder + "/server.pem";
  out->serverKeyPath = folder + "/server-key.pem";
  return WritePem(out->caCertPath, ca.get(), nullptr) && WritePem(out->serverCertPath, server.get(), nullptr) &&
         WritePem(out->serverKeyPath, nullptr, serverKey.get());
}

}  // namespace testserver
