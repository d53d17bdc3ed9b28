// Settings of the product configuration and of the download-information request. Each has a
// compiled default (config/CMakeLists.txt) that the settings file beside the executable may
// override in its [Configuration] section.
#pragma once

#include "core/Settings.h"

namespace config {

// The label names and answer element names under which the product's process name and its
// licence-file URL are read. The names are kept out of plain reads on purpose: a build can
// rename them without touching the code.
extern const core::SettingKey kProcessNameKey;
extern const core::SettingKey kLicenseFileKey;

// The configuration server: its host for most sites and its host for the Chinese sites.
extern const core::SettingKey kConfigServerHost;
extern const core::SettingKey kConfigServerHostChina;

// Time limit of one download-information request, in milliseconds (whole transfer). A server
// that never answers must not hold the install thread; 0 or less means no limit.
extern const core::SettingKey kConfigRequestTimeoutMs;

}  // namespace config
