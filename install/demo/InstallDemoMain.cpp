// brindle-install-demo: the install flow without its window. It reads the embedded product
// configuration, asks the configuration server named by the settings file, downloads, checks
// and installs the package into the folder given, and prints each step the window would show.
//
//   brindle-install-demo INSTALL_FOLDER
//
// Every location (temporary folder, registry store, desktop, settings file) comes from the
// environment, as for the installer itself; scripts/demo points them all into a sandbox.
// Exit code 0 when the product was installed, 1 otherwise.
#include <cstdio>
#include <string>

#include "config/Configure.h"
#include "config/DownloadInfoThread.h"
#include "config/XmlLabelTree.h"
#include "core/LaunchRules.h"
#include "core/Log.h"
#include "install/EngineTransfer.h"
#include "install/HeadlessInstallWindow.h"
#include "install/InstallFlow.h"
#include "platform/Platform.h"
#include "resources/SkinArchive.h"
#include "telemetry/SingleUserLog.h"
#include "telemetry/report/LogUpload.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brindle-install-demo INSTALL_FOLDER\n");
    return 2;
  }
  auto labels = config::XmlLabelTree::FromArchive(resources::SkinArchive::Embedded());
  if (!labels) {
    std::fprintf(stderr, "brindle-install-demo: the embedded configuration cannot be read\n");
    return 1;
  }
  // What the window's initialisation takes from its labels.
  config::CConfigure configure(0, 0, 0);
  configure.loadFromLabels(*labels, false);
  telemetry::CSingleUserLog& telemetry = telemetry::CSingleUserLog::GetInstance();
  telemetry.SetContext(configure.Site_id, false, 0, configure.Software_version, configure.Software_name,
                       configure.Download_url,
                       core::PrepareWorkFolder(configure.Download_url, platform::Platform::Current().TempFolder()));

  install::HeadlessInstallWindow window(argv[1]);
  window.SetNarrator([](const std::string& line) {
    std::printf("[window] %s\n", line.c_str());
    std::fflush(stdout);
  });
  config::AbandonFlag abandon;
  install::EngineTransfer engine;
  install::InstallFlowOptions options;
  options.runStamp = telemetry::report::LocalTimeStamp();
  install::InstallFlow flow(window, configure, abandon, *labels, engine, options);
  window.SetFlow(&flow);
  // As the window does: the log lives beside the package, in the private download folder.
  core::ConfigureProgramLog(flow.getLogFilePath());
  std::printf("[demo] program log: %s\n", flow.getLogFilePath().c_str());

  std::printf("[demo] Install pressed; install folder field: %s\n", argv[1]);
  if (flow.BeginInstallTask() != 0) {
    std::printf("[demo] the install did not start\n");
    return 1;
  }
  window.WaitForAttemptEnd(30 * 60 * 1000);
  flow.WaitForInstallThread(30 * 60 * 1000);
  telemetry.WaitThreadForExit(60000);

  const bool installed = window.WaitForMessage({install::kMsgInstallFinished}, 0);
  std::printf("[demo] result: %s\n", installed ? "installed" : "not installed");
  std::printf("[demo] install folder: %s\n", flow.getInstallFolder().c_str());
  if (installed) std::printf("[demo] product: %s\n", flow.getProductExePath().c_str());
  std::printf("[demo] product started: %s\n", flow.launched() ? "yes" : "no");
  return installed ? 0 : 1;
}
