/*
 * Defines the maker-key setting, its default fixed at build time.
 */
#include "window/main/MainWndSettings.h"

namespace window {

const core::SettingKey kGaPcMakerKey{"Window", "GaPcMakerKey", BRINDLE_GA_PC_MAKER_KEY};

}  // namespace window
