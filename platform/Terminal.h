// Whether a standard stream is an interactive terminal (command-line tools draw progress
// bars only there).
#pragma once

namespace platform {

enum class StandardStream { Output, Error };

bool IsTerminal(StandardStream stream);

}  // namespace platform
