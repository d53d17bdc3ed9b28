/*
 * Defines the telemetry setting keys, each naming section "Telemetry", its own key and a compiled
 * default macro supplied by the build; callers read the values through core::Settings with these
 * keys.
 */
#include "telemetry/TelemetrySettings.h"

namespace telemetry::settings {

const core::SettingKey kCollectorUrl{"Telemetry", "CollectorUrl", BRINDLE_COLLECTOR_URL};
const core::SettingKey kTestCollectorUrl{"Telemetry", "TestCollectorUrl", BRINDLE_TEST_COLLECTOR_URL};
const core::SettingKey kGa4Url{"Telemetry", "Ga4Url", BRINDLE_GA4_URL};
const core::SettingKey kGa4MeasurementId{"Telemetry", "Ga4MeasurementId", BRINDLE_GA4_MEASUREMENT_ID};
const core::SettingKey kChannelTable{"Telemetry", "ChannelTable", BRINDLE_CHANNEL_TABLE};
const core::SettingKey kAlertServiceUrl{"Telemetry", "AlertServiceUrl", BRINDLE_ALERT_SERVICE_URL};
const core::SettingKey kLogUploadUrl{"Telemetry", "LogUploadUrl", BRINDLE_LOG_UPLOAD_URL};
// Read with Settings::GetInt by the log upload, so its default must be a number.
const core::SettingKey kLogUploadTimeoutMs{"Telemetry", "LogUploadTimeoutMs", BRINDLE_LOG_UPLOAD_TIMEOUT_MS};

}  // namespace telemetry::settings
