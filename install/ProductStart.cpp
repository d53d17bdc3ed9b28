// The installed product: where its executable is and how it is started.
#include "config/Configure.h"
#include "core/FuntionImpl.h"
#include "core/SystemUtils.h"
#include "install/FlowReports.h"
#include "install/InstallFlow.h"
#include "install/InstallWindow.h"
#include "install/SafeNames.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "util/Strings.h"

namespace install {

namespace {
namespace vocab = telemetry::vocab;
}

std::string InstallFlow::getProductExePath() {
  if (configure_.loadState != config::CConfigure::kLoaded) return "";
  const std::string name = SafeFileNamePart(configure_.Process_name);
  if (name.empty()) return "";
  std::string folder = util::Trim(getInstallFolder());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  platform::Platform& os = platform::Platform::Current();
  const std::string direct = folder + "/" + name;
  if (os.FileExists(direct) && !os.IsFolder(direct)) return direct;
  return core::FindInSubfolders(folder, name);
}

void InstallFlow::startProduct() {
  const std::string quoted = "\"" + getProductExePath() + "\"";
  const int seconds = gifDuration_;
  // With no launch animation the program closes right after: this report must be out first.
  reports::Event(vocab::category::kDownload, vocab::action::kGa4StartWindow, std::to_string(seconds), seconds == 0);
  reports::Funnel(vocab::coreFunc::kStarting, vocab::action::kStartWindow, 2);
  reports::Funnel(vocab::coreFunc::kStarting, vocab::action::kCoreFuncEnd, 0);
  bool started = false;
  if (seconds != 0) {
    started = window_.RunLaunchWindow(quoted, seconds);
  } else if (core::FuntionImpl::StartTargetMainExe(quoted, labels_.admin) == -1) {
    reports::FlowError(vocab::flow::kProductStartFailed);
    platform::Platform::Current().ShowSystemMessage("", window_.LanguageText("message_page", "ClickShortcutToLaunchText"));
  } else {
    started = true;
  }
  // The closing steps tell "product started" from "not started" by this flag: it is only
  // ever set for a process that was started.
  if (started) launched_ = true;
  window_.PostClose();
}

}  // namespace install
