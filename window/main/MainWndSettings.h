// Values of the main window that a build or the settings file may change.
#pragma once

#include "core/Settings.h"

namespace window {

// The maker's key of the once-per-machine record: HKLM "SOFTWARE\<maker>\Downloader2.5.0",
// value "GA_PC". Section [Window], key GaPcMakerKey.
extern const core::SettingKey kGaPcMakerKey;

// The window icon: an image of the skin archive.
inline constexpr const char* kIconImage = "skin/logo_running.png";

}  // namespace window
