/*
 * Defines the Network settings keys with defaults the build may override by defining the BRINDLE_
 * macros, and resolves the CA bundle from two keys.
 */
#include "http/HttpSettings.h"

#ifndef BRINDLE_CA_BUNDLE
#define BRINDLE_CA_BUNDLE ""
#endif
#ifndef BRINDLE_MIN_SPEED_BYTES_PER_SECOND
#define BRINDLE_MIN_SPEED_BYTES_PER_SECOND "1024"
#endif
#ifndef BRINDLE_MIN_SPEED_WINDOW_SECONDS
#define BRINDLE_MIN_SPEED_WINDOW_SECONDS "15"
#endif

namespace http {

const core::SettingKey kCaBundleSetting{"Network", "CaBundle", BRINDLE_CA_BUNDLE};
const core::SettingKey kDownloadCaBundleSetting{"Download", "CaBundle", ""};
const core::SettingKey kMinSpeedBytesPerSecond{"Network", "MinSpeedBytesPerSecond", BRINDLE_MIN_SPEED_BYTES_PER_SECOND};
const core::SettingKey kMinSpeedWindowSeconds{"Network", "MinSpeedWindowSeconds", BRINDLE_MIN_SPEED_WINDOW_SECONDS};

std::string CaBundle() {
  std::string bundle = core::Settings::Get(kCaBundleSetting);
  // An empty [Network] CaBundle falls back to [Download] CaBundle, which defaults to empty.
  return bundle.empty() ? core::Settings::Get(kDownloadCaBundleSetting) : bundle;
}

}  // namespace http
