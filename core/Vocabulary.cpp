#include "core/Vocabulary.h"

namespace telemetry::vocab {

const ::core::SettingKey kInstallStartAction{"Telemetry", "InstallStartAction", BRINDLE_INSTALL_START_ACTION};

}  // namespace telemetry::vocab
