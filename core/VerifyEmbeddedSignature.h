// FuntionImpl::VerifyEmbeddedSignature (declared in FuntionImpl.h): is the setup package
// signed by a publisher we trust? The platform answers with the Windows trust result codes;
// this keeps the Windows texts and the log line
// " VerifyEmbeddedSignature result is <code>, <text>". A package that is not verified must
// never be run.
#pragma once

#include <cstdint>
#include <string>

#include "core/Settings.h"
#include "platform/PackageSignature.h"

namespace core {

// The publisher's certificates built into the program (PEM text; see core/CMakeLists.txt).
extern const char* const kBuiltInPublisherCertificates;
// PEM files of further publisher certificates trusted as anchors, separated by ";". Tests
// name their throwaway CA here.
extern const SettingKey kPublisherCertificates;
// 1: the system's CA bundle is trusted too (default 0: it is a TLS list, and any code-signing
// certificate under any of its roots would otherwise be a publisher).
extern const SettingKey kSystemTrustStore;

// The built-in anchors and those the settings add.
platform::TrustAnchors ConfiguredTrustAnchors();

// The outcome text of a trust result for `path`.
std::string SignatureOutcomeText(uint32_t result, uint32_t lastError, const std::string& path);
}  // namespace core
