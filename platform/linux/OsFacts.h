// Pure helpers behind the OS facts, apart so that tests can feed them any input.
#pragma once

#include <cstdint>
#include <string>

namespace platform::linuxos {

// PRETTY_NAME of an os-release text (shell quoting removed); empty when absent.
std::string PrettyNameFromOsRelease(const std::string& text);

// The Windows LANGID of a POSIX locale name ("de_CH.UTF-8" -> 2055, "sr_RS@latin" -> 2074);
// a known language in an unknown country gives the language's main LANGID ("de_BE" -> 1031);
// unknown, "C" and "POSIX" give 1033 (English, United States).
uint16_t LangIdFromLocale(const std::string& locale);

}  // namespace platform::linuxos
