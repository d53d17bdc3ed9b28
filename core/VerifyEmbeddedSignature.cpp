#include "core/VerifyEmbeddedSignature.h"

#include "core/FuntionImpl.h"
#include "log/Log.h"
#include "util/Strings.h"

namespace core {

const SettingKey kPublisherCertificates{"Signature", "PublisherCertificates", ""};
const SettingKey kSystemTrustStore{"Signature", "SystemTrustStore", BRINDLE_SIGNATURE_SYSTEM_STORE};

platform::TrustAnchors ConfiguredTrustAnchors() {
  platform::TrustAnchors anchors;
  anchors.systemStore = Settings::GetInt(kSystemTrustStore) != 0;
  anchors.certificatesPem = kBuiltInPublisherCertificates;
  std::string files = Settings::Get(kPublisherCertificates);
  size_t start = 0;
  while (start <= files.size()) {
    size_t end = files.find(';', start);
    if (end == std::string::npos) end = files.size();
    std::string file = util::Trim(files.substr(start, end - start));
    if (!file.empty()) anchors.certificateFiles.push_back(file);
    start = end + 1;
  }
  return anchors;
}

std::string SignatureOutcomeText(uint32_t result, uint32_t lastError, const std::string& path) {
  using namespace platform;
  switch (result) {
    case kTrustSuccess:
      return "The file \"" + path + "\" is signed and the signature was verified.";
    case TRUST_E_NOSIGNATURE:
      if (lastError == TRUST_E_NOSIGNATURE || lastError == TRUST_E_SUBJECT_FORM_UNKNOWN ||
          lastError == TRUST_E_PROVIDER_UNKNOWN) {
        return "The file \"" + path + "\" is not signed.";
      }
      return "An unknown error occurred trying to verify the signature of the \"" + path + "\" file.";
    case TRUST_E_EXPLICIT_DISTRUST:
      return "The signature is present, but specifically disallowed.";
    case TRUST_E_SUBJECT_NOT_TRUSTED:
      return "The signature is present, but not trusted.";
    case CRYPT_E_SECURITY_SETTINGS:
      return "CRYPT_E_SECURITY_SETTINGS - The hash representing the subject or the publisher wasn't explicitly "
             "trusted by the admin and admin policy has disabled user trust. No signature, publisher or timestamp "
             "errors.";
    default:
      return util::Format("Error is: 0x%x.", result);
  }
}

bool FuntionImpl::VerifyEmbeddedSignature(const std::string& path) {
  platform::SignatureVerdict verdict = platform::VerifyPackageSignature(path, ConfiguredTrustAnchors());
  // The code is logged as the signed LONG the Windows API returns.
  LOG(INFO) << " VerifyEmbeddedSignature result is " << static_cast<int32_t>(verdict.result) << ", "
            << SignatureOutcomeText(verdict.result, verdict.lastError, path);
  if (!verdict.Verified()) LOG(INFO) << " VerifyEmbeddedSignature detail: " << verdict.detail;
  return verdict.Verified();
}

}  // namespace core
