// Runs a shell command line (xdotool, xprop and other tools of the test machine) and returns
// what it wrote on standard output.
#pragma once

#include <string>

namespace testsupport {

std::string ShellOutput(const std::string& command);

}  // namespace testsupport
