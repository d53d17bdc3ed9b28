/*
 * Runs the command through popen and gathers its standard output; a command that cannot start
 * yields "".
 */
#include "testsupport/Shell.h"

#include <cstdio>

namespace testsupport {

std::string ShellOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

}  // namespace testsupport
