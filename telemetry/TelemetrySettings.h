// The values telemetry leaves to the implementation: service addresses, the GA4 measurement
// id, the channel table and the upload time limit. Each is a setting of section "Telemetry"
// in qz_downloader.cfg with a compiled default (see telemetry/CMakeLists.txt); the defaults
// name reserved example hosts. Addresses are "scheme://host[:port]"; the code appends the
// paths the services define ("/collect", "/g/collect", ...).
#pragma once

#include "core/Settings.h"

namespace telemetry::settings {

extern const core::SettingKey kCollectorUrl;        // analytics collector, path "/collect"
extern const core::SettingKey kTestCollectorUrl;    // chosen by "test" in the WebLog folder; "/collector"
extern const core::SettingKey kGa4Url;              // GA4 endpoint, path "/g/collect"
extern const core::SettingKey kGa4MeasurementId;    // "G-" and ten upper-case letters or digits
extern const core::SettingKey kChannelTable;        // site id -> channel rows, see ChannelTable.h
extern const core::SettingKey kAlertServiceUrl;     // exception reports, path "/api/exception/send"
extern const core::SettingKey kLogUploadUrl;        // log upload, path "/v1/productLogUpload"
extern const core::SettingKey kLogUploadTimeoutMs;  // whole-transfer limit of the log upload

}  // namespace telemetry::settings
