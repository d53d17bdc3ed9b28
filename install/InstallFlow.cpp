/*
 * Holds the flow's shared state. The constructor copies the window's label texts into labels_,
 * with the numeric ones passed through config::LeadingInt, and prepares the download folder once.
 * The destructor waits for the install thread before the object goes. The small accessors read the
 * URL the install thread chose, under mutex_, and pick the retry or first-attempt label for
 * reports.
 */
#include "install/InstallFlow.h"

#include "config/Configure.h"
#include "config/LabelTree.h"
#include "config/TextRules.h"
#include "install/InstallWindow.h"
#include "install/PackageTransfer.h"
#include "telemetry/Vocabulary.h"

namespace install {

InstallFlow::InstallFlow(InstallWindow& window, config::CConfigure& configure, config::AbandonFlag& abandon,
                         const config::LabelTree& labels, PackageTransfer& transfer, InstallFlowOptions options)
    : window_(window),
      configure_(configure),
      abandon_(abandon),
      labelTree_(labels),
      transfer_(transfer),
      options_(std::move(options)) {
  languageIndex_ = options_.languageIndex;
  labels_.softwareName = labelText("Software_name");
  labels_.extraDownloadUrl = labelText("Extra_download_url");
  labels_.downloadUrl = labelText("Download_url");
  // A missing label reaches LeadingInt as an empty string, because labelText substitutes "" for
  // it.
  labels_.downloaderId = config::LeadingInt(labelText("Downloader_id"));
  labels_.needStart = config::LeadingInt(labelText("NeedStart_flag"));
  labels_.admin = config::LeadingInt(labelText("admin_flag"));
  labels_.gifDuration = config::LeadingInt(labelText("Gif_duration"));
  // gifDuration_ starts at the label's value; setGifDuration may later replace it, while
  // labels_.gifDuration keeps the label's own.
  gifDuration_ = labels_.gifDuration;
  std::string productName;
  // Only the folder path is kept; the product name the call also yields is dropped with the local.
  prepareDownloadFolder(&downloadFolder_, &productName);
}

InstallFlow::~InstallFlow() {
  // The install thread works on this object: it must have ended before the object goes.
  WaitForInstallThread(600000);
}

std::string InstallFlow::labelText(const std::string& name) const {
  return labelTree_.FindLabelText(name).value_or("");
}

std::string InstallFlow::usedUrl() const {
  // usedUrl_ is written by the install thread in chooseSource, so the copy is taken under the same
  // mutex.
  std::lock_guard<std::mutex> lock(mutex_);
  return usedUrl_;
}

bool InstallFlow::WaitForInstallThread(int64_t timeoutMs) {
  // threadMutex_ keeps this wait from overlapping BeginInstallTask's replacement of the thread
  // slot.
  std::lock_guard<std::mutex> lock(threadMutex_);
  // No attempt was ever started, so there is nothing to wait for and the wait counts as success.
  if (!installThread_.started()) return true;
  return installThread_.WaitFor(timeoutMs);
}

std::string InstallFlow::firstOrRetry() const {
  return retry_ ? telemetry::vocab::label::kRetry : telemetry::vocab::label::kFirst;
}

}  // namespace install
