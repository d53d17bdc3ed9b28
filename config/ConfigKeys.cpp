/*
 * Defines the setting keys declared in the header, each as its section in the settings file, its
 * key name there and a compiled default taken from a build macro.
 */
#include "config/ConfigKeys.h"

namespace config {

const core::SettingKey kProcessNameKey{"Configuration", "ProcessNameKey", BRINDLE_PROCESS_NAME_KEY};
const core::SettingKey kLicenseFileKey{"Configuration", "LicenseFileKey", BRINDLE_LICENSE_FILE_KEY};
const core::SettingKey kConfigServerHost{"Configuration", "ServerHost", BRINDLE_CONFIG_SERVER_HOST};
const core::SettingKey kConfigServerHostChina{"Configuration", "ServerHostChina", BRINDLE_CONFIG_SERVER_HOST_CHINA};
const core::SettingKey kConfigRequestTimeoutMs{"Configuration", "RequestTimeoutMs", BRINDLE_CONFIG_REQUEST_TIMEOUT_MS};

}  // namespace config
