// Settings every HTTP request of the program obeys (section "Network" of qz_downloader.cfg).
#pragma once

#include <string>

#include "core/Settings.h"

namespace http {

// PEM file of extra trusted root certificates for every request; empty: the system's.
extern const core::SettingKey kCaBundleSetting;
// The same under the name the download engine first read it by; used when the first is empty.
extern const core::SettingKey kDownloadCaBundleSetting;
// A transfer that moves fewer than MinSpeedBytesPerSecond over MinSpeedWindowSeconds ends
// as a failed attempt (CURLE_OPERATION_TIMEDOUT): a server that drips keeps nothing alive.
extern const core::SettingKey kMinSpeedBytesPerSecond;
extern const core::SettingKey kMinSpeedWindowSeconds;

// The CA bundle in force: [Network] CaBundle, else [Download] CaBundle, else empty.
std::string CaBundle();

}  // namespace http
