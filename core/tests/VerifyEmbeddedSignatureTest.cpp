/*
 * These tests cover the signature check: the outcome text for each trust result, verification
 * against publisher certificates named in the settings file, and the system CA bundle counting
 * only when the settings allow it. The tests build a throwaway PKI with TestPki and sign a package
 * with tools::SignPackage. They then change the settings file between calls, so
 * ConfiguredTrustAnchors and FuntionImpl::VerifyEmbeddedSignature see each configuration. Results
 * are also read back from the program log.
 */
#include "core/VerifyEmbeddedSignature.h"

#include <gtest/gtest.h>

#include "core/FuntionImpl.h"
#include "core/ProgramLog.h"
#include "log/Log.h"
#include "testsupport/Sandbox.h"
#include "testsupport/ScopedEnv.h"
#include "tools/signing/PackageSigner.h"
#include "tools/signing/testing/TestPki.h"

namespace core {
namespace {

using namespace platform;

TEST(VerifyEmbeddedSignature, OutcomeTextsFollowTheWindowsTrustResults) {
  struct Case {
    uint32_t result, lastError;
    const char* text;
  };
  // For TRUST_E_NOSIGNATURE, the last error decides the text: NOSIGNATURE, SUBJECT_FORM_UNKNOWN
  // and PROVIDER_UNKNOWN mean "not signed", and any other error is "unknown". Results without
  // their own text fall back to "Error is: 0x" plus eight lower-case hex digits.
  const Case cases[] = {
      {0, 0, "The file \"/p/a b.exe\" is signed and the signature was verified."},
      {TRUST_E_NOSIGNATURE, TRUST_E_NOSIGNATURE, "The file \"/p/a b.exe\" is not signed."},
      {TRUST_E_NOSIGNATURE, TRUST_E_SUBJECT_FORM_UNKNOWN, "The file \"/p/a b.exe\" is not signed."},
      {TRUST_E_NOSIGNATURE, TRUST_E_PROVIDER_UNKNOWN, "The file \"/p/a b.exe\" is not signed."},
      {TRUST_E_NOSIGNATURE, CRYPT_E_BAD_MSG,
       "An unknown error occurred trying to verify the signature of the \"/p/a b.exe\" file."},
      {TRUST_E_NOSIGNATURE, ERROR_FILE_NOT_FOUND,
       "An unknown error occurred trying to verify the signature of the \"/p/a b.exe\" file."},
      {TRUST_E_EXPLICIT_DISTRUST, 0, "The signature is present, but specifically disallowed."},
      {TRUST_E_SUBJECT_NOT_TRUSTED, 0, "The signature is present, but not trusted."},
      {CRYPT_E_SECURITY_SETTINGS, 0,
       "CRYPT_E_SECURITY_SETTINGS - The hash representing the subject or the publisher wasn't explicitly trusted by "
       "the admin and admin policy has disabled user trust. No signature, publisher or timestamp errors."},
      {TRUST_E_BAD_DIGEST, TRUST_E_BAD_DIGEST, "Error is: 0x80096010."},
      {CERT_E_UNTRUSTEDROOT, 0, "Error is: 0x800b0109."},
      {CERT_E_CHAINING, 0, "Error is: 0x800b010a."},
      {CERT_E_WRONG_USAGE, 0, "Error is: 0x800b0110."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SignatureOutcomeText(c.result, c.lastError, "/p/a b.exe"), c.text) << std::hex << c.result;
  }
}

TEST(VerifyEmbeddedSignature, TrustsThePublishersTheSettingsNameAndLogsTheResult) {
  std::string dir = testsupport::MakeTempDir("sig");
  testing_pki::TestPki pki(dir);
  ASSERT_TRUE(pki.MakeRoot("root") && pki.Make("signer", "root", {}));
  testsupport::WriteFile(dir + "/plain.exe", std::string(5000, 'p'));
  std::string error;
  ASSERT_TRUE(tools::SignPackage(dir + "/plain.exe", dir + "/pkg.exe", pki.Identity("signer", {}), &error)) << error;
  std::string tampered = testsupport::ReadFile(dir + "/pkg.exe");
  // Changing byte 10 breaks the digest the signature covers, which the log below shows as
  // TRUST_E_BAD_DIGEST.
  tampered[10] = 'q';
  testsupport::WriteFile(dir + "/tampered.exe", tampered);
  std::string log = dir + "/program.log";
  ConfigureProgramLog(log);

  // An unreadable entry and blanks around the names do not hide the good one.
  testsupport::WriteSettingsFile("[Signature]\nPublisherCertificates= " + dir + "/missing.pem ; " +
                                 pki.CertFile("root") + " \nSystemTrustStore=0\n");
  TrustAnchors anchors = ConfiguredTrustAnchors();
  EXPECT_FALSE(anchors.systemStore);
  EXPECT_EQ(anchors.certificateFiles, (std::vector<std::string>{dir + "/missing.pem", pki.CertFile("root")}));
  EXPECT_TRUE(FuntionImpl::VerifyEmbeddedSignature(dir + "/pkg.exe"));
  EXPECT_FALSE(FuntionImpl::VerifyEmbeddedSignature(dir + "/tampered.exe"));
  EXPECT_FALSE(FuntionImpl::VerifyEmbeddedSignature(dir + "/plain.exe"));

  testsupport::RemoveSettingsFile();  // the compiled defaults: the built-in anchors only
  EXPECT_FALSE(ConfiguredTrustAnchors().systemStore);
  EXPECT_EQ(ConfiguredTrustAnchors().certificatesPem, kBuiltInPublisherCertificates);
  // With the built-in anchors alone, the test root is unknown, so this package fails with
  // CERT_E_CHAINING.
  EXPECT_FALSE(FuntionImpl::VerifyEmbeddedSignature(dir + "/pkg.exe"));
  logging::ConfigureConsoleLog();

  std::string text = testsupport::ReadFile(log);
  EXPECT_NE(text.find(" VerifyEmbeddedSignature result is 0, The file \"" + dir +
                      "/pkg.exe\" is signed and the signature was verified."),
            std::string::npos)
      << text;
  // The log prints the result as a signed 32-bit number: 0x80096010 is 2148098064, minus 2^32
  // gives -2146869232.
  EXPECT_NE(text.find(" VerifyEmbeddedSignature result is -2146869232, Error is: 0x80096010."), std::string::npos)
      << text;
  EXPECT_NE(text.find(" VerifyEmbeddedSignature result is -2146762496, The file \"" + dir + "/plain.exe\" is not signed."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" VerifyEmbeddedSignature result is -2146762486, Error is: 0x800b010a."), std::string::npos)
      << text;
}

TEST(VerifyEmbeddedSignature, TheSystemBundleVouchesForPackagesOnlyWhenTheSettingsSaySo) {
  std::string dir = testsupport::MakeTempDir("bundle");
  testing_pki::TestPki pki(dir);
  ASSERT_TRUE(pki.MakeRoot("public-root") && pki.Make("someone", "public-root", {}));
  testsupport::WriteFile(dir + "/plain.exe", std::string(5000, 'p'));
  std::string error;
  ASSERT_TRUE(tools::SignPackage(dir + "/plain.exe", dir + "/pkg.exe", pki.Identity("someone", {}), &error)) << error;
  // The root stands in the system's CA bundle (as a publicly trusted CA would), nowhere else.
  testsupport::ScopedEnv bundle("SSL_CERT_FILE", pki.CertFile("public-root").c_str());
  struct Case {
    const char* settings;
    bool verified;
  };
  const Case cases[] = {
      {nullptr, false},
      {"[Signature]\nSystemTrustStore=0\n", false},
      {"[Signature]\nSystemTrustStore=1\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "no settings file");
    if (c.settings)
      testsupport::WriteSettingsFile(c.settings);
    else
      testsupport::RemoveSettingsFile();
    EXPECT_EQ(FuntionImpl::VerifyEmbeddedSignature(dir + "/pkg.exe"), c.verified);
  }
  testsupport::RemoveSettingsFile();
}

}  // namespace
}  // namespace core
