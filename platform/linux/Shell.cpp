// The shell: the user's default application through xdg-open, a file shown selected through
// the freedesktop FileManager1 service (its folder opened where that service is missing),
// and the plain system message.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "log/Log.h"
#include "platform/linux/LinuxPlatform.h"
#include "util/Strings.h"

namespace platform {

namespace {

constexpr int64_t kHelperWaitMs = 5000;

// The program `name` on $PATH; empty when missing.
std::string FindInPath(LinuxPlatform& os, const std::string& name) {
  std::string path = os.EnvironmentVariable("PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& dir : util::Split(path, ':')) {
    if (dir.empty() || dir[0] != '/') continue;  // a relative entry would depend on our folder
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Runs a desktop helper: true when it ended with 0 within the wait, or is still busy then
// (some open the application themselves and only return when it closes); it is reaped later.
bool RunHelper(LinuxPlatform& os, const std::string& name, const std::vector<std::string>& args) {
  const std::string program = FindInPath(os, name);
  if (program.empty()) return false;
  int error = 0;
  // The desktop's helpers open the user's applications: as the user, never with our rights.
  std::shared_ptr<Process> helper = os.Spawn({program, args, "", true}, &error);
  if (!helper) return false;
  switch (helper->Wait(kHelperWaitMs)) {
    case WaitResult::Exited:
      return helper->ExitCode() == 0;
    case WaitResult::TimedOut:
      std::thread([helper] { helper->Wait(-1); }).detach();
      return true;
    default:
      return false;
  }
}

std::string FileUri(const std::string& path) { return "file://" + util::PercentEncode(path, "/-._~"); }

}  // namespace

bool LinuxPlatform::OpenWithDefaultApp(const std::string& urlOrPath) {
  if (urlOrPath.empty()) return false;
  // xdg-open reads a leading "-" as an option.
  return RunHelper(*this, "xdg-open", {urlOrPath[0] == '-' ? "./" + urlOrPath : urlOrPath});
}

bool LinuxPlatform::ShowInFileManager(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  // The URI is percent-encoded, so no quote can end the GVariant string early.
  const bool shown = RunHelper(*this, "gdbus",
                               {"call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
                                "--object-path", "/org/freedesktop/FileManager1", "--method",
                                "org.freedesktop.FileManager1.ShowItems", "['" + FileUri(path) + "']", ""});
  if (shown) return true;
  std::string folder = path.substr(0, path.find_last_of('/'));
  return OpenWithDefaultApp(folder.empty() ? "/" : folder);
}

void LinuxPlatform::ShowSystemMessage(const std::string& title, const std::string& text) {
  if (MessageBoxHook hook = CurrentMessageBoxHook()) {
    hook(title, text);
    return;
  }
  // No window can show it: the log and standard error get it.
  LOG(INFO) << " " << title << ": " << text;
  std::cerr << title << ": " << text << std::endl;
}

}  // namespace platform
