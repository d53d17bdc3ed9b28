// A Windows command line as one text, the way the Parts build it, turned into the argument
// list a process is started with on this platform (never handed to a shell).
#pragma once

#include <string>
#include <vector>

namespace util {

// CommandLineToArgvW's rules: blanks separate arguments; "..." groups; 2n backslashes
// before a quote give n backslashes and a grouping quote, 2n+1 give n and a literal quote;
// "" inside a group is a literal quote. The first argument (the program) is taken as it
// stands up to its closing quote or first blank, backslashes and all.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The reverse, for logs and for passing an argument list on: each argument quoted only
// where it needs to be, so that SplitCommandLine gives it back unchanged.
std::string JoinCommandLine(const std::vector<std::string>& args);

}  // namespace util
