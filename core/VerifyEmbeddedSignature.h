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

// PEM files of publisher certificates trusted as anchors beside the system store, separated
// by ";". Tests name their throwaway CA here.
extern const SettingKey kPublisherCertificates;
// 1: the system's CA store is trusted too; 0: only the publisher certificates.
extern const SettingKey kSystemTrustStore;

// The anchors the settings name.
platform::TrustAnchors ConfiguredTrustAnchors();

// The outcome text of a trust result for `path`.
std::string SignatureOutcomeText(uint32_t result, uint32_t lastError, const std::string& path);
}  // namespace core
