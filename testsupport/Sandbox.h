// Every test binary runs inside a fresh sandbox folder: the registry store, desktop,
// program files, runtime folder, temporary folder, "beside the executable" and the settings
// file all point into it (see TestMain.cpp), so no test touches the real system.
#pragma once

#include <string>

namespace testsupport {

// The sandbox folder of this test binary (removed when the binary ends).
const std::string& SandboxDir();
// A fresh, empty folder inside the sandbox.
std::string MakeTempDir(const std::string& prefix = "t");
// Writes the settings file the program reads (qz_downloader.cfg) with the given text.
void WriteSettingsFile(const std::string& text);
void RemoveSettingsFile();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace testsupport
