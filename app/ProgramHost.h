// Where the program's windows run: the GTK host when a display (DISPLAY or WAYLAND_DISPLAY)
// can be opened; without one a headless host on the real clock, but only in AutoRun mode,
// where the window clicks its own buttons and its message boxes confirm themselves. Null
// otherwise: nobody could answer the window.
#pragma once

#include <memory>

#include "ui/toolkit/Host.h"

namespace app {

std::unique_ptr<ui::Host> CreateProgramHost();

}  // namespace app
