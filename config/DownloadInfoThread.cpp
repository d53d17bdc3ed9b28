#include "config/DownloadInfoThread.h"

#include "config/Configure.h"
#include "log/Log.h"

namespace config {

void AbandonFlag::Raise() {
  std::lock_guard<std::mutex> lock(mutex_);
  raised_ = true;
}

bool AbandonFlag::raised() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return raised_;
}

unsigned AsyncGetCbsInfoThreadFunc(CConfigure& configure, AbandonFlag& abandon) {
  configure.getDownloadInfoXml(false);
  if (!abandon.RunUnlessRaised([&] { configure.parseDownloadInfoXml(); }))
    LOG(INFO) << " GetDownloaderInfo(Async) abandon";
  return 0;
}

}  // namespace config
