// The process, product-start and .NET-check utilities grouped under FuntionImpl. They keep no
// state, are safe on any thread and report failures as values (-1, -2, false), never throw.
// Paths are UTF-8 with "/" separators; "\" is accepted as well where a path is split.
#pragma once

#include <cstdint>
#include <string>

namespace core {

class FuntionImpl {
 public:
  // Finds the processes running the file `fullPath` (compared without regard to case) and,
  // with `kill`, ends them. With `tmp` also the processes of the same name ending in ".tmp"
  // instead of its last three characters (setup.exe -> setup.tmp) whose image path holds
  // ".tmp": the companion an Inno-style package runs from; then every match is handled,
  // else the walk stops at the first. The calling process is never matched nor ended.
  // Returns the pid of the last match, -1 when none, -2 when the process list is unreadable.
  static int64_t FindProcessByFullPath(const std::string& fullPath, bool kill, bool tmp);

  // mode != 0: start the program of `commandLine` (a quoted program path, then its
  // arguments) in the program's folder. mode 0: `commandLine` is a quoted folder, shown in
  // the file manager. Either runs as the session's user when we run as root on someone's
  // behalf (platform::SpawnRequest::asSessionUser). 0 on success; -1 after logging and
  // reporting "StartWindowError".
  static int StartTargetMainExe(const std::string& commandLine, int mode);

  // True when the NetFrameCheck.db beside the product (in `folder`) names a .NET Framework
  // version above the one installed (read from the registry store; none on Linux).
  static bool WillShowNetFrameCheck(const std::string& folder);

  // "NetFrameworkVersion" of section [Settings] in folder/NetFrameCheck.db; empty when absent.
  static std::string ReadNeededNetFrameworkVersion(const std::string& folder);

  // Compares dotted versions part by part (up to four decimal prefixes, missing parts 0):
  // negative, 0 or positive as a is lower, equal or higher than b.
  static int CompareVersions(const std::string& a, const std::string& b);

  // True only when the package at `path` carries a signature verified up to a trusted
  // publisher (core/VerifyEmbeddedSignature.h: anchors, texts and log line).
  static bool VerifyEmbeddedSignature(const std::string& path);
};

}  // namespace core
