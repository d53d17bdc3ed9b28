/*
 * Implements FuntionImpl's static helpers on top of platform::Platform::Current(): finding and
 * optionally ending processes by executable path, starting the product or opening its folder, and
 * deciding whether a .NET Framework check is due. Process lookup walks the platform's process
 * list, comparing lower-cased file names first and resolved image paths second. Each start failure
 * is logged and sent as a "StartWindowError" event through CurrentReporter before -1 is returned.
 * WillShowNetFrameCheck chains ReadNeededNetFrameworkVersion, a registry read and CompareVersions.
 */
#include "core/FuntionImpl.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "core/Reporter.h"
#include "core/SystemUtils.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "util/CommandLine.h"
#include "util/Strings.h"

namespace core {

namespace {

// The error code becomes the event's label, sent without waiting; AddEvent's result is discarded.
void ReportStartError(const std::string& code) {
  CurrentReporter().AddEvent("Other", "StartWindowError", code.c_str(), false);
}

}  // namespace

int64_t FuntionImpl::FindProcessByFullPath(const std::string& fullPath, bool kill, bool tmp) {
  platform::Platform& os = platform::Platform::Current();
  const std::string name = util::ToLowerAscii(std::filesystem::path(fullPath).filename().string());
  // The last three characters are swapped for "tmp", so "setup.exe" gives "setup.tmp"; a name
  // shorter than three characters gives just "tmp".
  const std::string tmpName = name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "tmp";
  // The image paths of /proc are resolved; a path given through a symlinked or "."-holding
  // folder must be too, or the running copy would never match.
  const std::string full = util::ToLowerAscii(ResolvedPath(fullPath));

  auto processes = os.ProcessList();
  // -2 keeps an unreadable process list apart from finding no match (-1).
  if (!processes) return -2;
  const int64_t self = os.OwnPid();
  int64_t found = -1;
  for (const platform::ProcessEntry& process : *processes) {
    const std::string exeName = util::ToLowerAscii(process.exeName);
    // The name is the cheap filter; image paths are compared only for processes whose name
    // matched.
    if (exeName != name && !(tmp && exeName == tmpName)) continue;
    LOG(INFO) << " Find proc: " << process.pid;
    if (process.pid == self) continue;
    const std::string image = util::ToLowerAscii(process.imagePath);
    LOG(INFO) << " Get proc info: " << image.size() << ", " << image.size();
    // Without tmp, an empty image path never matches; with tmp, any image path holding ".tmp"
    // matches, even for a process bearing the main name.
    bool match = (!image.empty() && image == full) || (tmp && image.find(".tmp") != std::string::npos);
    if (!match) continue;
    found = process.pid;
    if (kill) {
      // Cleared so that the logged errno comes from this termination attempt alone.
      errno = 0;
      bool ended = os.TerminateProcess(process.pid);
      LOG(INFO) << " Kill proc: " << (ended ? 1 : 0) << ", " << (ended ? 0 : errno);
    }
    // Without tmp the first match ends the walk; with tmp every match is handled, so found ends up
    // holding the last match's pid.
    if (!tmp) break;
  }
  return found;
}

int FuntionImpl::StartTargetMainExe(const std::string& commandLine, int mode) {
  platform::Platform& os = platform::Platform::Current();
  if (mode != 0) {
    std::vector<std::string> args = util::SplitCommandLine(commandLine);
    platform::SpawnRequest request;
    // The product belongs to the user's desktop: never started with the installer's rights.
    request.asSessionUser = true;
    if (!args.empty()) {
      request.program = args.front();
      request.args.assign(args.begin() + 1, args.end());
      // The program's own folder: a "/" inside an argument (a URL, an option) is not one.
      size_t cut = request.program.find_last_of('/');
      // "/opt/app/run" gives workDir "/opt/app/" with its trailing slash; a program with no "/"
      // leaves workDir at its default.
      if (cut != std::string::npos) request.workDir = request.program.substr(0, cut + 1);
    }
    int error = 0;
    // An empty command line spawns nothing and falls into the error branch.
    auto process = request.program.empty() ? nullptr : os.Spawn(request, &error);
    if (!process) {
      // A failure that set no code is reported as ENOENT, so a report never reads 0.
      if (error == 0) error = ENOENT;
      LOG(INFO) << util::Format("CreateProcess failed3 (%d)", error);
      ReportStartError(std::to_string(error));
      return -1;
    }
    return 0;
  }

  // Drops the first and last characters (the quotes), so "\"/home/u/app\"" gives "/home/u/app";
  // input shorter than two characters gives an empty path.
  const std::string folder = commandLine.size() >= 2 ? commandLine.substr(1, commandLine.size() - 2) : "";
  if (!os.IsFolder(folder)) {
    LOG(INFO) << " CreateProcess failed1 (" << 2 << ")";
    ReportStartError("2");
    return -1;
  }
  if (!os.OpenWithDefaultApp(folder)) {
    // The file manager gives no system error code here; 1 (a general failure) stands for it.
    LOG(INFO) << " CreateProcess failed2 (" << 1 << ")";
    ReportStartError("1");
    return -1;
  }
  return 0;
}

std::string FuntionImpl::ReadNeededNetFrameworkVersion(const std::string& folder) {
  std::ifstream in(folder + "/NetFrameCheck.db", std::ios::binary);
  if (!in) return "";
  std::string result;
  bool inSettings = false;
  bool first = true;
  std::string line;
  while (std::getline(in, line)) {
    // Taken before any edit: eof is set only when the last line ended without a newline.
    const bool hadNewline = !in.eof();
    // A UTF-8 byte-order mark on the first line is removed so that a header or key at its start
    // still matches.
    if (first && util::StartsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
    first = false;
    // The reader counted the line's newline in its length.
    if (line.size() + (hadNewline ? 1 : 0) < 3) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("[Settings]") != std::string::npos) {
      inSettings = true;
      continue;
    }
    // Reading stops at [Text], so any key after that section is never seen.
    if (line.find("[Text]") != std::string::npos) break;
    if (!inSettings) continue;
    // The search starts at index 1, so a line beginning with "=" (an empty key) is skipped.
    size_t equals = line.find('=', 1);
    if (equals == std::string::npos) continue;
    // The key must match exactly, spaces included; a later NetFrameworkVersion line replaces an
    // earlier one.
    if (line.substr(0, equals) == "NetFrameworkVersion") result = line.substr(equals + 1);
  }
  return result;
}

int FuntionImpl::CompareVersions(const std::string& a, const std::string& b) {
  auto parts = [](const std::string& text) {
    std::vector<int64_t> numbers(4, 0);
    auto pieces = util::Split(text, '.');
    // Each part's leading integer: "4.8.1" gives 4, 8, 1, 0, and parts past the fourth are
    // ignored.
    for (size_t i = 0; i < pieces.size() && i < 4; ++i) numbers[i] = util::ParseLeadingInt(pieces[i]);
    return numbers;
  };
  auto left = parts(a), right = parts(b);
  for (size_t i = 0; i < 4; ++i) {
    // The first differing part decides: "4.8" against "4.7.2" gives 1.
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

bool FuntionImpl::WillShowNetFrameCheck(const std::string& folder) {
  const std::string needed = ReadNeededNetFrameworkVersion(folder);
  // With no file or no key, no check is shown.
  if (needed.empty()) return false;
  // A missing registry value becomes an empty string and is still compared rather than ending the
  // check.
  const std::string local = platform::Platform::Current()
                                .RegReadString(platform::Hive::LocalMachine,
                                               "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client",
                                               "Version", platform::RegView::Force32)
                                .value_or("");
  LOG(INFO) << " LocalNetFrame: " << local << ", NeedNetFrame: " << needed;
  return CompareVersions(local, needed) < 0;
}

}  // namespace core
