// The settings the linked program declares: every SettingKey joins this list when it is made
// (at start-up for those defined at namespace scope), so a setting is written in one place,
// its definition, and nothing else has to know it exists. The README's settings reference is
// tested against this list.
#pragma once

#include <vector>

#include "core/Settings.h"

namespace core {

// In the order they were made; a key made again with the same section, name and default is
// listed once.
std::vector<SettingKey> DeclaredSettings();

}  // namespace core
