/*
 * Runs the installer from start to exit. It needs a host before anything else, then reads the
 * start-up facts from the skin archive. It applies the single-window rule, the single-instance
 * rule and the 32-bit refusal before the main window opens. Everything it creates comes from
 * ProgramParts, and the host stays current until the function returns. After the message loop the
 * shutdown has a fixed order: release the mutex, wait for the window's threads, wait for the
 * telemetry thread, destroy the window, then clean up curl.
 */
#include "app/ProgramEntry.h"

#include <curl/curl.h>

#include <cstdio>

#include "app/InstanceMutex.h"
#include "core/LaunchRules.h"
#include "core/OsInfo.h"
#include "core/Settings.h"
#include "language/LanguageTable.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "platform/WindowPresence.h"
#include "telemetry/SingleUserLog.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Host.h"
#include "util/Strings.h"

namespace app {

namespace {

// This is the upper bound on the telemetry thread wait at shutdown; 600000 ms is ten minutes.
constexpr int64_t kThreadWaitMs = 600000;

// The refusal of 32-bit systems: only the exact text "0" forbids them.
bool RefusesThisSystem(const config::StartupFacts& facts) {
  // The refusal also needs core::IsWow64 to be false; a true answer lets "0" through.
  return facts.support32System == "0" && !core::IsWow64();
}

// Unsets the current host when the entry returns, whichever way.
struct CurrentHostScope {
  explicit CurrentHostScope(ui::Host* host) { ui::SetCurrentHost(host); }
  ~CurrentHostScope() { ui::SetCurrentHost(nullptr); }
};

}  // namespace

std::string WindowClassNameFor(const std::string& downloaderIdText) {
  // For the text "683" this gives "QZ_UI_Frame_683"; an empty result later skips the window
  // search.
  return downloaderIdText.empty() ? std::string() : "QZ_UI_Frame_" + downloaderIdText;
}

std::string InstanceMutexName(int downloaderId) { return util::Format("ZEP_Downloader_%d", downloaderId); }

bool IsKitDownloader(int downloaderId) { return downloaderId == 277 || downloaderId == 278; }

int ProgramMain(const ProgramParts& parts) {
  logging::ConfigureConsoleLog();
  platform::Platform& os = platform::Platform::Current();

  // With no createHost, or a factory returning null, the entry prints where AutoRun is set and
  // returns 0. This happens before the archive, curl or the mutex are touched.
  std::unique_ptr<ui::Host> host = parts.createHost ? parts.createHost() : nullptr;
  if (!host) {
    std::fprintf(stderr,
                 "brindle: this installer needs a display (set DISPLAY or WAYLAND_DISPLAY), "
                 "or AutoRun=1 in section [Settings] of %s for an unattended install\n",
                 core::Settings::FilePath().c_str());
    return 0;
  }
  // Declared after host, so it is destroyed first and the current host is unset before the host
  // object is freed.
  CurrentHostScope currentHost(host.get());

  // The skin archive and the few facts the entry reads from its configuration.
  config::StartupFacts facts;
  // Without an archive the facts keep their defaults: downloaderId 0 and empty texts, giving an
  // empty class name and the mutex ZEP_Downloader_0.
  if (parts.archive) {
    ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*parts.archive));
    facts = config::ReadStartupFacts(parts.archive);
  }

  // The matching curl_global_cleanup calls sit at the window-search exit, the mutex exit and the
  // end of the function.
  curl_global_init(CURL_GLOBAL_ALL);

  // Single window: a running installer of the same downloader is brought forward instead.
  const std::string className = WindowClassNameFor(facts.downloaderIdText);
  // AutoRun skips the search, so an unattended run never brings an older window forward; an empty
  // class name skips it too.
  if (!className.empty() && !core::Settings::AutoRun() && platform::WindowPresence::FindAndPresent(className)) {
    LOG(INFO) << " Find Exist Window: " << className;
    curl_global_cleanup();
    return 0;
  }

  // Single instance.
  bool alreadyExisted = false;
  std::shared_ptr<InstanceMutex> instanceMutex =
      InstanceMutex::Create(InstanceMutexName(facts.downloaderId), &alreadyExisted);
  // With AutoRun the run goes on while owning nothing, since Create only owns a mutex that did not
  // exist. Otherwise it closes its handle and ends silently.
  if (alreadyExisted && !core::Settings::AutoRun()) {
    instanceMutex->Release();
    curl_global_cleanup();
    return 0;
  }

  const bool kit = IsKitDownloader(facts.downloaderId);
  const std::string workFolder = core::PrepareWorkFolder(facts.chosenDownloadUrl, os.TempFolder());

  telemetry::CSingleUserLog& telemetry = telemetry::CSingleUserLog::GetInstance();
  telemetry.SetContext(facts.siteId, kit, facts.mainPid, "", facts.softwareName, facts.chosenDownloadUrl,
                       workFolder);

  // This check comes after SetContext, so the refusal event is sent with that context.
  if (RefusesThisSystem(facts)) {
    telemetry.AddEvent("Other", "32bitStartupForbided", "", true);
    if (parts.showUnsupportedSystemNotice)
      parts.showUnsupportedSystemNotice(language::IndexForLangId(os.UserUiLanguage()));
    // The mutex stays held until the process ends.
    return 0;
  }

  telemetry.SetPackageUrl(facts.chosenDownloadUrl);

  // The firewall cannot be asked on this platform; the step reports that and goes on.
  core::AuthorizeInFirewall(os.OwnExecutablePath());

  LaunchContext context;
  context.windowClassName = className;
  context.facts = facts;
  // The lambda holds its own copy of the shared_ptr, so the mutex stays alive for any thread still
  // holding the callback. Because Release may be called more than once, both that thread and the
  // shutdown below can call it.
  context.releaseInstanceMutex = [instanceMutex] { instanceMutex->Release(); };
  std::unique_ptr<MainWindow> window = parts.createMainWindow ? parts.createMainWindow() : nullptr;
  if (window && window->Open(context)) {
    // Blocks until something posts quit to the host.
    host->RunMessageLoop();
  } else {
    LOG(INFO) << " The main window cannot be created";
  }

  // Released before the waits, which can take up to ten minutes for telemetry alone, so the name
  // is free during them.
  instanceMutex->Release();
  LOG(INFO) << " Wait exit 1";
  // Runs even when Open failed, as long as a window object was created.
  if (window) window->WaitForAllThreadExit();
  LOG(INFO) << " Wait exit 2";
  telemetry.WaitThreadForExit(kThreadWaitMs);
  LOG(INFO) << " Wait exit 3";
  // Destroyed only after every wait, since the window's threads report to it until then.
  window.reset();
  curl_global_cleanup();
  return 0;
}

}  // namespace app
