// The host the program runs on: GTK when a display can be opened, else a headless host on
// the real clock (everything still works; nothing is shown).
#pragma once

#include <memory>

#include "ui/toolkit/Host.h"

namespace ui {

std::unique_ptr<Host> CreateDefaultHost();

}  // namespace ui
