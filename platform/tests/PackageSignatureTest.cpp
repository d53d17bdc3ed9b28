/*
 * Tests the signature trailer parser and VerifyPackageSignature on packages signed by
 * tools::SignPackage with a temporary certificate hierarchy. SetUpTestSuite builds the hierarchy
 * once into the static pki_. Each test signs a fixed pseudo-random content with a chosen identity,
 * writes the bytes to a new file and verifies them against chosen trust anchors. Verdicts are
 * compared on two codes: result, the overall outcome, and lastError, the specific cause. The last
 * test checks that the signer refuses some inputs.
 */
#include "platform/PackageSignature.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "testsupport/Sandbox.h"
#include "tools/signing/PackageSigner.h"
#include "tools/signing/testing/TestPki.h"

namespace platform {
namespace {

using testing_pki::CertOptions;
using testing_pki::KeyType;
using testing_pki::TestPki;

// Gives a well-formed 40-byte trailer declaring sigLen bytes of signature; the cases then cut or
// patch it.
std::string Tail(uint32_t sigLen) { return EncodeSignatureTrailer(sigLen); }

TEST(SignatureTrailerTest, AcceptsOnlyTheKernelModuleDescriptorWithPkcs7) {
  struct Case {
    const char* name;
    std::function<std::string()> tail;
    uint64_t fileSize;
    TrailerStatus expected;
  };
  // Returns a generator that builds a fresh trailer with one byte replaced. By the case names,
  // index 0 is algo, 1 hash, 2 id_type, 3 signer_len, 4 key_id_len and 5 to 7 padding.
  auto patched = [](uint32_t sigLen, size_t index, char value) {
    return [=] {
      std::string t = Tail(sigLen);
      t[index] = value;
      return t;
    };
  };
  // fileSize is the whole package length, and the parser works out contentSize = fileSize − 40 −
  // sigLen. With 100 bytes, sigLen 59 leaves one content byte (Ok), while 60 leaves none and is
  // Malformed. 0xFFFFFFFF is larger than the file. kMaxSignatureSize + 1 is checked against a
  // 2^32-byte file so that only the size limit can fail it.
  const Case cases[] = {
      {"valid", [] { return Tail(10); }, 100, TrailerStatus::Ok},
      {"one byte of content", [] { return Tail(59); }, 100, TrailerStatus::Ok},
      {"shorter than the trailer", [] { return Tail(10).substr(1); }, 39, TrailerStatus::NoTrailer},
      {"magic cut short", [] { return "x" + Tail(10).substr(0, 39); }, 100, TrailerStatus::NoTrailer},
      {"magic changed", patched(10, 39, '\r'), 100, TrailerStatus::NoTrailer},
      {"sig_len 0", [] { return Tail(0); }, 100, TrailerStatus::Malformed},
      {"sig_len equals what precedes", [] { return Tail(60); }, 100, TrailerStatus::Malformed},
      {"sig_len beyond the file", [] { return Tail(0xFFFFFFFF); }, 100, TrailerStatus::Malformed},
      {"sig_len above the limit", [] { return Tail(kMaxSignatureSize + 1); }, 1ull << 32, TrailerStatus::Malformed},
      {"id_type 1 (PGP)", patched(10, 2, 1), 100, TrailerStatus::Malformed},
      {"id_type 0", patched(10, 2, 0), 100, TrailerStatus::Malformed},
      {"algo set", patched(10, 0, 1), 100, TrailerStatus::Malformed},
      {"hash set", patched(10, 1, 1), 100, TrailerStatus::Malformed},
      {"signer_len set", patched(10, 3, 1), 100, TrailerStatus::Malformed},
      {"key_id_len set", patched(10, 4, 1), 100, TrailerStatus::Malformed},
      {"padding byte 1", patched(10, 5, 1), 100, TrailerStatus::Malformed},
      {"padding byte 3", patched(10, 7, '\x80'), 100, TrailerStatus::Malformed},
  };
  // A fresh SignatureTrailer is used for each case, so no case sees fields filled by another.
  for (const Case& c : cases) {
    SignatureTrailer trailer;
    EXPECT_EQ(ParseSignatureTrailer(c.tail(), c.fileSize, &trailer), c.expected) << c.name;
  }
  SignatureTrailer trailer;
  // Worked numbers: a 100-byte file with sigLen 10 gives signatureSize 10 and contentSize 100 − 40
  // − 10 = 50.
  ASSERT_EQ(ParseSignatureTrailer(Tail(10), 100, &trailer), TrailerStatus::Ok);
  EXPECT_EQ(trailer.signatureSize, 10u);
  EXPECT_EQ(trailer.contentSize, 50u);
}

// Real packages signed by a throwaway CA:
//   root -> inter -> signer (codeSigning), server (serverAuth only), noeku, expired, rsa
//   root -> tlsinter (restricted to serverAuth) -> undertls (codeSigning)
//   stranger-root -> stranger (codeSigning)
//   root -> rsainter -> md5signed, sha1signed (their certificates signed with MD5, SHA-1)
//   root -> inter -> rsa1024
//   root -> weakinter (RSA-1024) -> underweak; root -> sha1inter (signed with SHA-1) -> undersha1
class PackageSignatureTest : public ::testing::Test {
 protected:
  // pki_ is created once for the suite and freed in TearDownTestSuite. Every certificate named in
  // the tests must be made by one of the two chains of Make calls below, with an issuer before the
  // certificates it signs.
  static void SetUpTestSuite() {
    pki_ = new TestPki(testsupport::MakeTempDir("pki"));
    CertOptions tls;
    tls.extendedKeyUsage = "serverAuth";
    CertOptions none;
    none.extendedKeyUsage.clear();
    // The validity window runs from 30 days ago to yesterday, so the certificate is already
    // expired when the tests run.
    CertOptions expired;
    expired.validFromDays = -30;
    expired.validToDays = -1;
    CertOptions rsa;
    rsa.keyType = KeyType::Rsa2048;
    // An intermediate limited to serverAuth makes undertls a code-signing certificate under an
    // issuer that does not allow code signing.
    CertOptions tlsCa = TestPki::CaOptions();
    tlsCa.extendedKeyUsage = "serverAuth";
    CertOptions md5, sha1, rsa1024;
    md5.signatureDigest = "MD5";
    sha1.signatureDigest = "SHA1";
    rsa1024.keyType = KeyType::Rsa1024;
    CertOptions weakCa = TestPki::CaOptions();
    weakCa.keyType = KeyType::Rsa1024;
    CertOptions sha1Ca = TestPki::CaOptions();
    sha1Ca.signatureDigest = "SHA1";
    CertOptions rsaCa = TestPki::CaOptions();  // ECDSA has no MD5 signature: an RSA issuer
    rsaCa.keyType = KeyType::Rsa2048;
    ASSERT_TRUE(pki_->MakeRoot("root") && pki_->Make("inter", "root", TestPki::CaOptions()) &&
                pki_->Make("signer", "inter", {}) && pki_->Make("server", "inter", tls) &&
                pki_->Make("noeku", "inter", none) && pki_->Make("expired", "inter", expired) &&
                pki_->Make("rsa", "inter", rsa) && pki_->Make("tlsinter", "root", tlsCa) &&
                pki_->Make("undertls", "tlsinter", {}) && pki_->MakeRoot("stranger-root") &&
                pki_->Make("stranger", "stranger-root", {}));
    ASSERT_TRUE(pki_->Make("rsainter", "root", rsaCa) && pki_->Make("md5signed", "rsainter", md5) &&
                pki_->Make("sha1signed", "rsainter", sha1) &&
                pki_->Make("rsa1024", "inter", rsa1024) && pki_->Make("weakinter", "root", weakCa) &&
                pki_->Make("underweak", "weakinter", {}) && pki_->Make("sha1inter", "root", sha1Ca) &&
                pki_->Make("undersha1", "sha1inter", {}));
  }
  static void TearDownTestSuite() { delete pki_; }

  // Content large enough to span several read chunks, with a seeded random fill.
  static std::string Content() {
    std::string content(700 * 1024, '\0');
    // The generator has a fixed seed, so every call returns the same 700 KiB. Later tests rely on
    // this when they use Content().size() as the content length of a signed package.
    std::mt19937 random(7);
    for (char& c : content) c = static_cast<char>(random());
    return content;
  }

  // Signs a new copy of Content() in its own temporary folder and returns the signed bytes. A
  // signing failure is reported but does not stop the test.
  static std::string Signed(const tools::SigningIdentity& identity) {
    std::string dir = testsupport::MakeTempDir("pkg");
    testsupport::WriteFile(dir + "/in.exe", Content());
    std::string error;
    EXPECT_TRUE(tools::SignPackage(dir + "/in.exe", dir + "/signed.exe", identity, &error)) << error;
    return testsupport::ReadFile(dir + "/signed.exe");
  }

  // Each verification writes the bytes to a new temporary file, because VerifyPackageSignature
  // works on a path.
  static SignatureVerdict Verify(const std::string& bytes, TrustAnchors anchors) {
    std::string path = testsupport::MakeTempDir("v") + "/package.exe";
    testsupport::WriteFile(path, bytes);
    return VerifyPackageSignature(path, anchors);
  }

  // Turns certificate names into the file paths of their certificates in the test hierarchy, which
  // serve as trust anchors.
  static TrustAnchors Trusting(std::initializer_list<std::string> names) {
    TrustAnchors anchors;
    for (const std::string& n : names) anchors.certificateFiles.push_back(pki_->CertFile(n));
    return anchors;
  }

  static TestPki* pki_;
};
TestPki* PackageSignatureTest::pki_ = nullptr;

TEST_F(PackageSignatureTest, VerifiesGoodSignatures) {
  struct Case {
    const char* name;
    tools::SigningIdentity identity;
    TrustAnchors anchors;
  };
  // Signed attributes make the signature cover an attribute set that holds the content digest, and
  // not the content directly.
  tools::SigningIdentity withAttributes = pki_->Identity("signer", {"inter", "root"});
  withAttributes.signedAttributes = true;
  // The missing file is placed first, so an unreadable anchor has to be skipped rather than
  // stopping the loading of the good root after it.
  TrustAnchors unreadableAnchorToo = Trusting({"root"});
  unreadableAnchorToo.certificateFiles.insert(unreadableAnchorToo.certificateFiles.begin(), "/nonexistent/ca.pem");
  const Case cases[] = {
      {"EC signer, chain with root", pki_->Identity("signer", {"inter", "root"}), Trusting({"root"})},
      {"chain without root", pki_->Identity("signer", {"inter"}), Trusting({"root"})},
      {"RSA signer", pki_->Identity("rsa", {"inter"}), Trusting({"root"})},
      {"signed attributes", withAttributes, Trusting({"root"})},
      {"publisher intermediate as anchor", pki_->Identity("signer", {"inter"}), Trusting({"inter"})},
      {"unreadable anchor file beside a good one", pki_->Identity("signer", {"inter"}), unreadableAnchorToo},
  };
  for (const Case& c : cases) {
    SignatureVerdict verdict = Verify(Signed(c.identity), c.anchors);
    // On failure this prints result in hex along with the verdict's detail text.
    EXPECT_TRUE(verdict.Verified()) << c.name << ": " << std::hex << verdict.result << " " << verdict.detail;
  }
}

TEST_F(PackageSignatureTest, RefusesBrokenTamperedAndUntrustedPackages) {
  const std::string good = Signed(pki_->Identity("signer", {"inter", "root"}));
  // descriptor is the offset where the 40-byte trailer starts, just after the signature blob.
  const size_t descriptor = good.size() - kSignatureTrailerSize;
  // The signed file is content, then signature, then trailer, so the blob length is the total
  // minus 40 minus 700 × 1024.
  const size_t sigLen = good.size() - kSignatureTrailerSize - Content().size();
  // patch copies the good package and changes one byte, and withSigLen keeps everything before the
  // trailer while writing a trailer with another length.
  auto patch = [&](size_t index, char value) {
    std::string bytes = good;
    bytes[index] = value;
    return bytes;
  };
  auto withSigLen = [&](uint32_t value) {
    return good.substr(0, descriptor) + EncodeSignatureTrailer(value);
  };
  std::string notDer = good;
  // Every byte of the signature blob becomes 0x5a, so the content and trailer stay valid but the
  // blob cannot be parsed.
  for (size_t i = Content().size(); i < descriptor; ++i) notDer[i] = '\x5a';
  tools::SigningIdentity attributes = pki_->Identity("signer", {"inter", "root"});
  attributes.signedAttributes = true;
  std::string attributesTampered = Signed(attributes);
  // Byte 12345 lies inside the 700 KiB content, so under signed attributes the digest no longer
  // matches.
  attributesTampered[12345] ^= 1;

  struct Case {
    const char* name;
    std::string bytes;
    uint32_t result;
    uint32_t lastError;
  };
  // Damage to the trailer or the blob still reports no signature as result, while lastError names
  // the cause. Digest, usage and chain failures report the same code in both fields. Every case is
  // checked against a trust in root only.
  const Case cases[] = {
      {"unsigned", Content(), TRUST_E_NOSIGNATURE, TRUST_E_NOSIGNATURE},
      {"shorter than 40 bytes", good.substr(0, 39), TRUST_E_NOSIGNATURE, TRUST_E_NOSIGNATURE},
      {"empty", "", TRUST_E_NOSIGNATURE, TRUST_E_NOSIGNATURE},
      {"trailer truncated", good.substr(0, good.size() - 1), TRUST_E_NOSIGNATURE, TRUST_E_NOSIGNATURE},
      {"sig_len 0", withSigLen(0), TRUST_E_NOSIGNATURE, CRYPT_E_BAD_MSG},
      {"sig_len covers everything", withSigLen(static_cast<uint32_t>(descriptor)), TRUST_E_NOSIGNATURE, CRYPT_E_BAD_MSG},
      {"sig_len one short (DER cut)", withSigLen(static_cast<uint32_t>(sigLen - 1)), TRUST_E_NOSIGNATURE, CRYPT_E_ASN1_BADTAG},
      {"sig_len one long", withSigLen(static_cast<uint32_t>(sigLen + 1)), TRUST_E_NOSIGNATURE, CRYPT_E_ASN1_BADTAG},
      {"id_type 1", patch(descriptor + 2, 1), TRUST_E_NOSIGNATURE, CRYPT_E_BAD_MSG},
      {"padding not zero", patch(descriptor + 6, 1), TRUST_E_NOSIGNATURE, CRYPT_E_BAD_MSG},
      {"blob not DER", notDer, TRUST_E_NOSIGNATURE, CRYPT_E_ASN1_BADTAG},
      {"first content byte changed", patch(0, good[0] ^ 1), TRUST_E_BAD_DIGEST, TRUST_E_BAD_DIGEST},
      {"last content byte changed", patch(Content().size() - 1, good[Content().size() - 1] ^ 0x40),
       TRUST_E_BAD_DIGEST, TRUST_E_BAD_DIGEST},
      {"signature value changed", patch(descriptor - 1, good[descriptor - 1] ^ 1), TRUST_E_BAD_DIGEST,
       TRUST_E_BAD_DIGEST},
      {"content changed under signed attributes", attributesTampered, TRUST_E_BAD_DIGEST, TRUST_E_BAD_DIGEST},
      {"server certificate", Signed(pki_->Identity("server", {"inter"})), CERT_E_WRONG_USAGE, CERT_E_WRONG_USAGE},
      {"no extended key usage", Signed(pki_->Identity("noeku", {"inter"})), CERT_E_WRONG_USAGE, CERT_E_WRONG_USAGE},
      {"issuer restricted to TLS", Signed(pki_->Identity("undertls", {"tlsinter"})), CERT_E_WRONG_USAGE,
       CERT_E_WRONG_USAGE},
      {"unknown root", Signed(pki_->Identity("stranger", {"stranger-root"})), CERT_E_UNTRUSTEDROOT,
       CERT_E_UNTRUSTEDROOT},
      {"intermediate missing", Signed(pki_->Identity("signer", {})), CERT_E_CHAINING, CERT_E_CHAINING},
      {"expired signer", Signed(pki_->Identity("expired", {"inter"})), CERT_E_EXPIRED, CERT_E_EXPIRED},
      // Below OpenSSL's security level 2: "The signature is present, but not trusted."
      {"signer certificate signed with MD5", Signed(pki_->Identity("md5signed", {"rsainter"})),
       TRUST_E_SUBJECT_NOT_TRUSTED, TRUST_E_SUBJECT_NOT_TRUSTED},
      {"signer certificate signed with SHA-1", Signed(pki_->Identity("sha1signed", {"rsainter"})),
       TRUST_E_SUBJECT_NOT_TRUSTED, TRUST_E_SUBJECT_NOT_TRUSTED},
      {"intermediate signed with SHA-1", Signed(pki_->Identity("undersha1", {"sha1inter"})),
       TRUST_E_SUBJECT_NOT_TRUSTED, TRUST_E_SUBJECT_NOT_TRUSTED},
      {"RSA-1024 signer key", Signed(pki_->Identity("rsa1024", {"inter"})), TRUST_E_SUBJECT_NOT_TRUSTED,
       TRUST_E_SUBJECT_NOT_TRUSTED},
      {"RSA-1024 intermediate", Signed(pki_->Identity("underweak", {"weakinter"})), TRUST_E_SUBJECT_NOT_TRUSTED,
       TRUST_E_SUBJECT_NOT_TRUSTED},
  };
  for (const Case& c : cases) {
    SignatureVerdict verdict = Verify(c.bytes, Trusting({"root"}));
    EXPECT_EQ(verdict.result, c.result) << c.name << ": " << verdict.detail;
    EXPECT_EQ(verdict.lastError, c.lastError) << c.name << ": " << verdict.detail;
    // Every refusal must also carry a readable detail text.
    EXPECT_FALSE(verdict.detail.empty()) << c.name;
  }
}

TEST_F(PackageSignatureTest, ASignatureIsOnlyTrustedThroughAnAnchor) {
  std::string good = Signed(pki_->Identity("signer", {"inter", "root"}));
  TrustAnchors nothing;
  // By default the system store is not consulted, so with no anchors at all the chain ends at an
  // untrusted root.
  EXPECT_FALSE(nothing.systemStore) << "the system's TLS list is no code-signing trust by default";
  EXPECT_EQ(Verify(good, nothing).result, CERT_E_UNTRUSTEDROOT);
  TrustAnchors systemOnly;  // the system store does not hold a throwaway root
  systemOnly.systemStore = true;
  EXPECT_EQ(Verify(good, systemOnly).result, CERT_E_UNTRUSTEDROOT);
  EXPECT_TRUE(Verify(good, Trusting({"root"})).Verified());

  // Built-in anchors come as PEM text; a text without a certificate trusts nothing.
  TrustAnchors builtIn;
  // Anchors can be given as concatenated PEM text. Here one good root is enough even though the
  // first certificate in the text is from the other hierarchy.
  builtIn.certificatesPem = testsupport::ReadFile(pki_->CertFile("stranger-root")) + "\n" +
                            testsupport::ReadFile(pki_->CertFile("root"));
  EXPECT_TRUE(Verify(good, builtIn).Verified());
  builtIn.certificatesPem = "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n";
  // A PEM block that does not decode gives not-trusted rather than untrusted-root, so the two
  // cases can be told apart.
  EXPECT_EQ(Verify(good, builtIn).result, TRUST_E_SUBJECT_NOT_TRUSTED);
}

TEST_F(PackageSignatureTest, UnreadableFilesAreNotSignedWithTheirReason) {
  // A missing file is reported as unsigned, with the file-not-found cause in lastError.
  SignatureVerdict missing = VerifyPackageSignature(testsupport::SandboxDir() + "/absent.exe", Trusting({"root"}));
  EXPECT_EQ(missing.result, TRUST_E_NOSIGNATURE);
  EXPECT_EQ(missing.lastError, ERROR_FILE_NOT_FOUND);
  // A folder can be opened but not read as a package, so it gives a read fault rather than
  // not-found.
  SignatureVerdict folder = VerifyPackageSignature(testsupport::SandboxDir(), Trusting({"root"}));
  EXPECT_EQ(folder.result, TRUST_E_NOSIGNATURE);
  EXPECT_EQ(folder.lastError, ERROR_READ_FAULT);
}

TEST_F(PackageSignatureTest, SignerRefusesWhatItCannotSignSoundly) {
  std::string dir = testsupport::MakeTempDir("signer");
  testsupport::WriteFile(dir + "/empty.exe", "");
  testsupport::WriteFile(dir + "/signed.exe", Signed(pki_->Identity("signer", {"inter"})));
  std::string error;
  // An empty input has no content to sign and is refused. The error text from this call is not
  // checked.
  EXPECT_FALSE(tools::SignPackage(dir + "/empty.exe", dir + "/out.exe", pki_->Identity("signer", {}), &error));
  // An input that already ends in a valid trailer is refused, and the error text says so.
  EXPECT_FALSE(tools::SignPackage(dir + "/signed.exe", dir + "/out.exe", pki_->Identity("signer", {}), &error));
  EXPECT_NE(error.find("already"), std::string::npos) << error;
  tools::SigningIdentity mismatched = pki_->Identity("signer", {});
  mismatched.keyFile = pki_->KeyFile("server");
  testsupport::WriteFile(dir + "/plain.exe", "payload");
  // The key belongs to the server certificate and not to the signer certificate, so signing is
  // refused and the input file stays as it was.
  EXPECT_FALSE(tools::SignPackage(dir + "/plain.exe", dir + "/out.exe", mismatched, &error));
  EXPECT_NE(error.find("does not belong"), std::string::npos) << error;
  EXPECT_EQ(testsupport::ReadFile(dir + "/plain.exe"), "payload");
}

}  // namespace
}  // namespace platform
