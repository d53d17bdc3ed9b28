// The install stage: the verified package runs silently into the install folder under the
// time limit, then the product page, the language hand-over and the finish message.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "config/Configure.h"
#include "core/Settings.h"
#include "install/FlowReports.h"
#include "install/InstallFlow.h"
#include "install/InstallWindow.h"
#include "install/LanguageHandOver.h"
#include "install/SetupCommandLine.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "platform/PrivateFiles.h"
#include "util/Strings.h"

namespace install {

// The switch that tells the package which installer started it; the installer's own file
// name follows it directly.
extern const core::SettingKey kSetupExtraSwitch;
const core::SettingKey kSetupExtraSwitch{"Install", "SetupExtraSwitch", BRINDLE_SETUP_EXTRA_SWITCH};

namespace {

namespace vocab = telemetry::vocab;

// The package as a process; null when it could not be started.
std::unique_ptr<platform::Process> StartPackage(const std::string& package, const SetupCommandLine& command) {
  if (command.text.size() > kMaxSetupCommandLine) {
    LOG(INFO) << " The setup command line is longer than " << kMaxSetupCommandLine << " characters; not started";
    return nullptr;
  }
  platform::SpawnRequest request;
  request.program = package;
  request.args = command.args;
  int error = 0;
  std::unique_ptr<platform::Process> process = platform::Platform::Current().Spawn(request, &error);
  if (!process) LOG(INFO) << " The setup package could not be started (" << error << ")";
  return process;
}

// One-second waits; the package gets `timeoutSeconds` + 2 of them. A package that did not
// start, or cannot be watched, counts as timed out. True when it exited.
bool WaitForPackage(platform::Process* process, int timeoutSeconds, int64_t* waits) {
  while (process) {
    const platform::WaitResult wait = process->Wait(1000);
    if (wait == platform::WaitResult::Exited) return true;
    if (wait == platform::WaitResult::Failed || *waits > timeoutSeconds) return false;
    ++*waits;
  }
  return false;
}

}  // namespace

void InstallFlow::runSetupPackage(const PackageFiles& files, int64_t downloadEndMs) {
  platform::Platform& os = platform::Platform::Current();
  verificationDone_ = 1;
  reports::Event(vocab::category::kDownload, core::Settings::Get(vocab::kInstallStartAction).c_str(), firstOrRetry());

  const SetupCommandLine command = setupCommand(files);
  const int64_t installStartMs = os.TickCountMs();
  LOG(INFO) << " [Download File Path]: " << files.package;
  LOG(INFO) << " [Start Install CmdLine]: " << command.text;
  reports::Event(vocab::category::kDownload, vocab::action::kGa4ProgramInstall, firstOrRetry());
  reports::Funnel(vocab::coreFunc::kInstalling, vocab::action::kCoreFuncStart, 0);
  reports::Funnel(vocab::coreFunc::kInstalling, vocab::action::kProgramInstall, 1);
  std::unique_ptr<platform::Process> process = StartPackage(files.package, command);
  installDone_ = 0;
  window_.PostCustomMessage(kMsgInstallStarted, 0);

  int64_t waits = 0;
  if (!WaitForPackage(process.get(), configure_.InstallTimeout, &waits)) {
    reports::FlowError(vocab::flow::kInstallTimedOut);
    reports::Funnel(vocab::coreFunc::kInstalling, vocab::action::kCoreFuncEnd, 0);
    LOG(INFO) << " Cmd nWaitSeconds timed out: " << configure_.InstallTimeout;
    window_.PostCustomMessage(kMsgInstallTimedOut, 0);
    return;
  }
  // The package says whether it installed: 0 only when it did (Inno Setup's codes: 1 could not
  // start, 2 and 5 cancelled, 3 and 4 fatal errors, 7 and 8 cannot proceed). A damaged payload,
  // a read-only install folder or a log it cannot write must never end with "installed".
  const int exitCode = process->ExitCode();
  if (exitCode != 0) {
    reports::FlowError(vocab::flow::kSetupFailed);
    reports::Funnel(vocab::coreFunc::kInstalling, vocab::action::kCoreFuncEnd, 0);
    LOG(INFO) << " install Failed, exit code: " << exitCode << ", nWaitSeconds: " << waits;
    reports::Exception(telemetry::report::ExceptionKind::SetupFailed, labels_.downloaderId, exitCode, configure_,
                       usedUrl());
    window_.PostCustomMessage(kMsgInstallFailed, exitCode);
    return;
  }
  finishInstall(files, installStartMs, waits, downloadEndMs);
}

SetupCommandLine InstallFlow::setupCommand(const PackageFiles& files) {
  platform::Platform& os = platform::Platform::Current();
  SetupCommandInput input;
  input.installFolder = getInstallFolder();
  input.languageCode = SetupLanguageCode(languageIndex_, configure_.Downloader_id);
  // The package writes its log by name: beside the package, in the private download folder,
  // where nobody can have planted a link under the guessable name.
  input.logPath = files.package.substr(0, files.package.find_last_of('/') + 1) +
                  SetupLogName(configure_.Software_name, os.LocalNow().fields);
  if (!platform::PreparePrivateFile(input.logPath)) {
    LOG(INFO) << " The setup log " << input.logPath << " cannot be made private; the package runs without one";
    input.logPath.clear();
  }
  input.extraSwitch = core::Settings::Get(kSetupExtraSwitch);
  input.installerFileName = std::filesystem::path(os.OwnExecutablePath()).filename().string();
  return BuildSetupCommandLine(input);
}

void InstallFlow::finishInstall(const PackageFiles& files, int64_t installStartMs, int64_t waits,
                                int64_t downloadEndMs) {
  platform::Platform& os = platform::Platform::Current();
  const std::string installSeconds = std::to_string((os.TickCountMs() - installStartMs) / 1000);
  reports::Event(vocab::category::kOther, vocab::action::kMInstallTime, installSeconds);
  reports::Funnel(vocab::coreFunc::kInstalling, vocab::action::kProgramFinsh, 2);
  LOG(INFO) << " install Finished, nWaitSeconds: " << waits;
  installDone_ = 1;
  reports::Event(vocab::category::kDownload, vocab::action::kGa4ProgramFinsh, firstOrRetry());
  reports::Funnel(vocab::coreFunc::kInstalling, vocab::action::kCoreFuncEnd, 0);
  reports::Event(vocab::category::kOther, vocab::action::kInstallTime,
                 std::to_string((os.TickCountMs() - installStartMs) / 1000));
  if (!configure_.Software_version.empty())
    reports::Event(vocab::category::kOther, vocab::action::kProductVersion, configure_.Software_version);

  if (const char* label = ProductPageLabel(languageIndex_)) {
    const std::string page = labelText(label);
    if (!page.empty()) {
      LOG(INFO) << " Open Url: " << page;
      os.OpenWithDefaultApp(page);
    }
  }
  HandOverLanguage(configure_.Downloader_id, languageIndex_, configure_.Software_name);
  window_.PostCustomMessage(kMsgInstallFinished, 0);

  const double minutes = std::floor((os.TickCountMs() - downloadEndMs) / 60000.0 * 100.0) / 100.0;
  LOG(INFO) << " Install Totally Take " << util::Format("%.1f", minutes) << " minutes And Send To Server";

  if (core::Settings::AutoRun()) {
    forceExitAfterInstall(files);
    return;
  }
  if (labels_.needStart == 1) window_.ClickStartApp();
}

void InstallFlow::forceExitAfterInstall(const PackageFiles& files) {
  platform::Platform& os = platform::Platform::Current();
  std::this_thread::sleep_for(std::chrono::milliseconds(options_.autoRunExitPauseMs));
  LOG(INFO) << " Force Exit 1";
  for (const std::string* path : {&files.package, &files.taskInfo, &files.md5Side}) {
    if (os.FileExists(*path)) os.DeleteFile(*path);
    LOG(INFO) << (path == &files.package ? " Force Exit 2" : path == &files.taskInfo ? " Force Exit 3" : " Force Exit 4");
  }
  if (options_.releaseInstanceMutex) options_.releaseInstanceMutex();
  LOG(INFO) << " Force Exit 5";
  const std::string self = os.OwnExecutablePath();
  LOG(INFO) << " Force Exit 6";
  if (core::Settings::AutoRunRestart()) {
    platform::SpawnRequest again;
    again.program = self;
    int error = 0;
    auto started = os.Spawn(again, &error);
    // The shell's result: above 32 when the program started.
    LOG(INFO) << " Force Exit 7 error code = " << (started ? 42 : 2) << ", " << error;
  } else {
    LOG(INFO) << " Force Exit 7 AutoRunRestart off: not started again";
  }
  // The window handles both on its UI thread in the order they are asked for: the start
  // button's click goes first, as a click queued behind the close would find no window.
  if (labels_.needStart == 1) window_.ClickStartApp();
  window_.PostClose();
  LOG(INFO) << " Force Exit 8";
}

}  // namespace install
