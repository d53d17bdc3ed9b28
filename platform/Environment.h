// Names of the environment variables that redirect every location the platform uses, so
// that tests and the demo never touch the real system. The [Platform] section of the
// settings file redirects the locations of kRedirections too; the environment wins.
#pragma once

namespace platform::env {

constexpr const char* kSettingsFile = "BRINDLE_SETTINGS_FILE";  // the qz_downloader.cfg to read
constexpr const char* kExeDir = "BRINDLE_EXE_DIR";              // "beside the executable"
constexpr const char* kRegistryDir = "BRINDLE_REGISTRY_DIR";    // folder of the hive stores
constexpr const char* kDesktopDir = "BRINDLE_DESKTOP_DIR";
constexpr const char* kProgramFilesDir = "BRINDLE_PROGRAM_FILES_DIR";
constexpr const char* kRuntimeDir = "BRINDLE_RUNTIME_DIR";      // named objects and window sockets
constexpr const char* kTempDir = "TMPDIR";

// The locations the settings file may redirect too: section "Platform", the variable's key.
constexpr const char* kSettingsSection = "Platform";
struct Redirection {
  const char* variable;
  const char* settingKey;
};
inline constexpr Redirection kRedirections[] = {
    {kRegistryDir, "RegistryDir"},
    {kDesktopDir, "DesktopDir"},
    {kProgramFilesDir, "ProgramFilesDir"},
    {kRuntimeDir, "RuntimeDir"},
};

}  // namespace platform::env
