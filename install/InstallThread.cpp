// InstallThreadFunc: one install attempt from the configuration to a verified package; the
// same thread then runs the package (SetupRun.cpp).
#include <cmath>
#include <filesystem>
#include <sstream>

#include "config/ConfigKeys.h"
#include "config/Configure.h"
#include "config/DownloadInfoThread.h"
#include "config/LabelTree.h"
#include "core/FuntionImpl.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "download/EnumErrorCode.h"
#include "install/FlowReports.h"
#include "install/InstallFlow.h"
#include "install/InstallWindow.h"
#include "install/PackageTransfer.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "telemetry/report/ExceptionReport.h"
#include "util/Strings.h"

namespace install {

namespace {

namespace vocab = telemetry::vocab;
using config::CConfigure;
using telemetry::report::ExceptionKind;

// Total tries of one download, the first included; downloadPackage stops sooner on success or a
// full disk.
constexpr int kDownloadAttempts = 4;

// The flow error code reported for a failed download result.
const char* DownloadFailureCode(int result) {
  // Both disk results map to the same not-enough-space code, and any unlisted result maps to a
  // generic one.
  switch (result) {
    case kNoRemoteLength: return vocab::flow::kSizeUnknown;
    case kLocalFileNotOpened: return vocab::flow::kLocalFileNotOpened;
    case kNoWorkerThread: return vocab::flow::kNoWorkerThread;
    case kNetworkDown: return vocab::flow::kNoNetwork;
    case kNoProgress: return vocab::flow::kNoProgress;
    case kCdnFailureLimit: return vocab::flow::kCdnFailureLimit;
    case kShorterThanRemote: return vocab::flow::kFileShorterThanRemote;
    case kTooManyRedirects: return vocab::flow::kTooManyRedirects;
    case kLocalFileMissingOrSmall: return vocab::flow::kPackageMissingOrSmall;
    case kDiskWriteFailed:  // no space left (or a failing disk)
    case kNoRoomForFile: return vocab::flow::kNotEnoughDiskSpace;
    default: return vocab::flow::kDownloadOtherResult;
  }
}

// No room for the package: another try would not help.
bool OutOfSpace(int result) { return result == kDiskWriteFailed || result == kNoRoomForFile; }

// Integer division floors: 1999 ms since the start gives 1.
int64_t WholeSecondsSince(int64_t startMs) {
  return (platform::Platform::Current().TickCountMs() - startMs) / 1000;
}

}  // namespace

// Runs one attempt on its own thread: configuration, private folder, URL, file names, download,
// reports, then verification and the setup run. Every early return has already posted a message to
// the window, so the UI learns on each path that the attempt ended.
void InstallFlow::InstallThreadFunc() {
  platform::Platform& os = platform::Platform::Current();
  const int64_t threadStartMs = os.TickCountMs();
  // Reset for each attempt, because the progress callback records a size only while this is still
  // 0.
  packageSize_ = 0;
  // The thread note's rule requires the flag to be raised before this thread reads the
  // configuration, so it comes first.
  abandon_.Raise();

  loadConfiguration();
  // Without a private folder nothing can be downloaded safely; the window must still learn
  // that the attempt ended (as a local file that cannot be opened).
  std::string tempFolder;
  if (!prepareTempDownloadFolder(&tempFolder)) {
    reports::FlowError(DownloadFailureCode(kLocalFileNotOpened));
    window_.PostCustomMessage(kMsgDownloadFailed, kLocalFileNotOpened);
    return;
  }
  std::string url;
  // chooseSource has already reported the failure and posted it to the window.
  if (!chooseSource(threadStartMs, &url)) return;

  // Timing starts before file preparation, so the stale-file check and any data clearing count
  // into the download time.
  const int64_t downloadStartMs = os.TickCountMs();
  const PackageFiles files = prepareFiles();
  const int result = downloadPackage(url, files);
  const int64_t downloadMs = reportDownload(result, files, downloadStartMs);
  if (!downloadLeadsToInstall(result)) return;
  if (!verifyPackage(files, url)) return;
  // The package gets its run permission only now, after its signature was verified; the
  // private download folder keeps anyone else from changing it before it runs.
  if (!os.SetExecutable(files.package)) LOG(INFO) << " The package could not be made executable: " << files.package;
  // The end of the download is rebuilt as its start plus the measured duration, for the total-time
  // line.
  runSetupPackage(files, downloadStartMs + downloadMs);
}

void InstallFlow::loadConfiguration() {
  // Only an unloaded configuration is fetched, the server XML first and the embedded labels as
  // fallback; a loaded one is reused as it is.
  if (configure_.loadState != CConfigure::kLoaded) {
    configure_.getDownloadInfoXml(true);
    configure_.parseDownloadInfoXml();
    if (configure_.loadState != CConfigure::kLoaded) configure_.loadFromLabels(labelTree_, true);
  }
  // The report's value is "1" only when the embedded file supplied the configuration.
  if (configure_.loadState == CConfigure::kLoaded) configure_.printContent();
  reports::Pair(vocab::action::kDownloadConfigReady, vocab::key::kDefaultConfig,
                configure_.loadSource == CConfigure::kFromEmbeddedFile ? "1" : "0");
}

bool InstallFlow::chooseSource(int64_t threadStartMs, std::string* chosen) {
  platform::Platform& os = platform::Platform::Current();
  // checkRemotePath picks among the server's candidate URLs, and checkOlderWindowsLink may then
  // swap the result for an embedded URL.
  std::string url = checkRemotePath(configure_.candidateUrls);
  url = checkOlderWindowsLink(url);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Published before the length check, so usedUrl() shows even a URL that is rejected below.
    usedUrl_ = url;
  }
  // Fewer than 5 characters counts as no URL, the empty string included.
  if (url.size() < 5) {
    LOG(INFO) << "url is empty";
    configure_.loadState = CConfigure::kNotLoaded;  // Try again asks the server again
    reports::FlowError(vocab::flow::kNoDownloadUrl);
    window_.PostCustomMessage(kMsgDownloadFailed, kNoUsableUrl);
    return false;
  }
  std::ostringstream took;
  // The time since the thread started, which covers the configuration load and the URL choice.
  took << static_cast<double>(os.TickCountMs() - threadStartMs);
  LOG(INFO) << " Speed-Test Totally Take " << took.str() << " ms";
  *chosen = url;
  return true;
}

PackageFiles InstallFlow::prepareFiles() {
  PackageFiles files = getPackageFiles();
  // Names are fixed first; checkStaleFiles then decides which leftovers of earlier attempts stay.
  checkStaleFiles();
  window_.StartDownloadTimer();
  if (configure_.loadSource == CConfigure::kFromEmbeddedFile) {
    LOG(INFO) << " Configure Load From File, clearAppData Before Download! ";
    clearAppData();
  }
  return files;
}

int InstallFlow::downloadPackage(const std::string& url, const PackageFiles& files) {
  reports::Event(vocab::category::kDownload, vocab::action::kGa4Downloading, firstOrRetry());
  reports::Funnel(vocab::coreFunc::kDownloading, vocab::action::kDownloading, 2);
  // Runs on the download session's thread. compare_exchange_strong writes the total only while
  // packageSize_ is still 0, so the first positive total sticks, across retries too.
  auto progress = [this](int64_t downloaded, int64_t total) {
    int64_t none = 0;
    if (total > 0) packageSize_.compare_exchange_strong(none, total);
    window_.DownloadProgress(downloaded, total);
  };
  int result = 0;
  // Example: fail, fail, success makes three calls and breaks on the success. A full disk stops
  // after its first failure, and four failures return the fourth result.
  for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
    reports::Pair(vocab::action::kSliceDownloadStart);
    std::string cdnSummary;
    // Every try writes to the same package path; the transfer fills cdnSummary, which is reported
    // when not empty.
    result = transfer_.SuperDownloadFile(url, files.package, cdnSummary, progress);
    if (!cdnSummary.empty()) reports::Event(vocab::category::kOther, vocab::action::kCDNInfor, cdnSummary);
    if (result == kDownloadSuccess) {
      // The full-width comma is the original's GBK text; this log is UTF-8.
      if (attempt > 1) LOG(INFO) << "Success\xEF\xBC\x8C" << "The Retry Frequency is: " << attempt - 1;
      break;
    }
    reports::FlowError(DownloadFailureCode(result));
    if (result == kTooManyRedirects)
      reports::Exception(ExceptionKind::TooManyRedirects, configure_.Downloader_id, 0, configure_, url);
    // No further try after the last attempt, or when the disk is full.
    if (attempt == kDownloadAttempts || OutOfSpace(result)) {
      LOG(INFO) << " The Retry Frequency is: " << kDownloadAttempts - 1;
      break;
    }
    LOG(INFO) << " The Retry Frequency is: " << attempt - 1;
  }
  return result;
}

int64_t InstallFlow::reportDownload(int result, const PackageFiles& files, int64_t downloadStartMs) {
  // A download that ended before its first progress notification still has a size.
  if (result == kDownloadSuccess && packageSize_ == 0) {
    std::error_code error;
    const auto size = std::filesystem::file_size(files.package, error);
    // A size that cannot be read leaves 0, which makes the speed line "0.00MB/s".
    if (!error) packageSize_ = static_cast<int64_t>(size);
  }
  const int64_t downloadMs = platform::Platform::Current().TickCountMs() - downloadStartMs;
  const int64_t downloadSeconds = downloadMs / 1000;
  reports::Funnel(vocab::coreFunc::kDownloading, vocab::action::kDownFinsh, 3);
  reports::Event(vocab::category::kOther, vocab::action::kMDownloadTime, std::to_string(downloadSeconds));
  reports::Funnel(vocab::coreFunc::kDownloading, vocab::action::kCoreFuncEnd, 0);
  // Under one whole second the speed is taken over the milliseconds instead of dividing by 0.
  const double seconds = downloadSeconds > 0 ? static_cast<double>(downloadSeconds)
                                             : std::max<int64_t>(downloadMs, 1) / 1000.0;
  reports::Event(vocab::category::kOther, vocab::action::kDownloadSpeed,
                 util::Format("%.2fMB/s", static_cast<double>(packageSize_) / 1048576.0 / seconds));
  reports::Event(vocab::category::kOther, vocab::action::kDownloadTime, std::to_string(downloadSeconds));
  LOG(INFO) << " DownloadTime total use " << downloadSeconds;
  return downloadMs;
}

bool InstallFlow::downloadLeadsToInstall(int result) {
  // The two out-of-space results get the no-space message and every other failure the
  // download-failed one, with the result as wParam.
  if (result != kDownloadSuccess) {
    reports::Event(vocab::category::kOther, vocab::action::kDownErrorCode, "error_" + std::to_string(result));
    window_.PostCustomMessage(OutOfSpace(result) ? kMsgNoEnoughSpace : kMsgDownloadFailed, result);
    return false;
  }
  reports::Pair(vocab::action::kDownloadSuccess);
  // When Extra_download_url is not an executable name, the download is a finished app download:
  // the window is told and no install follows.
  if (!core::IsExeName(configure_.Extra_download_url)) {
    window_.PostCustomMessage(kMsgAppDownloaded, 0);
    LOG(INFO) << "APP DownloaderSucceed";
    return false;
  }
  return true;
}

bool InstallFlow::verifyPackage(const PackageFiles& files, const std::string& url) {
  const int64_t verifyStartMs = platform::Platform::Current().TickCountMs();
  verificationDone_ = 0;
  window_.PostCustomMessage(kMsgCheckingStarted, 0);
  reports::Event(vocab::category::kDownload, vocab::action::kMd5CheckStart, "");
  reports::Funnel(vocab::coreFunc::kMd5Check, vocab::action::kCoreFuncStart, 0);
  reports::Funnel(vocab::coreFunc::kMd5Check, vocab::action::kMd5CheckStart, 1);
  // The embedded configuration carries no digest: its packages are judged by signature alone.
  const bool md5Ok = configure_.loadSource == CConfigure::kFromEmbeddedFile ||
                     transfer_.checkMD5(files.package, configure_.Md5, configure_.Md5_extra, configure_.Software_version);
  LOG(INFO) << " after md5 ";
  // The signature is checked even after a failed digest, so the report below can tell the two
  // failures apart.
  const bool signatureOk = core::FuntionImpl::VerifyEmbeddedSignature(files.package);
  reports::Event(vocab::category::kOther, vocab::action::kMMD5CheckTime, std::to_string(WholeSecondsSince(verifyStartMs)));
  reports::Funnel(vocab::coreFunc::kMd5Check, vocab::action::kMd5CheckFinsh, 2);
  reports::Event(vocab::category::kOther, vocab::action::kMD5CheckTime, std::to_string(WholeSecondsSince(verifyStartMs)));
  reports::Funnel(vocab::coreFunc::kMd5Check, vocab::action::kCoreFuncEnd, 0);
  reports::Event(vocab::category::kDownload, vocab::action::kMd5CheckFinsh, "");
  if (md5Ok && signatureOk) return true;

  // Example: a wrong digest with a good signature gives Md5Failed, which is reported, and the
  // function still returns true.
  const ExceptionKind kind = !md5Ok && !signatureOk ? ExceptionKind::Md5AndSignatureFailed
                             : !md5Ok               ? ExceptionKind::Md5Failed
                                                    : ExceptionKind::SignatureFailed;
  reports::FlowError(kind == ExceptionKind::Md5AndSignatureFailed ? vocab::flow::kMd5AndSignatureFailed
                     : kind == ExceptionKind::Md5Failed           ? vocab::flow::kMd5FailedSignatureOk
                                                                  : vocab::flow::kMd5OkSignatureFailed);
  // This report takes the label's downloader id, while the redirect report in downloadPackage
  // takes configure_.Downloader_id.
  reports::Exception(kind, labels_.downloaderId, configure_.loadSource, configure_, url);
  // A digest that does not match is reported, but a package whose signature verifies runs.
  if (signatureOk) return true;
  // Only a failed signature ends the attempt here, and the window gets the signature-failed
  // message.
  window_.PostCustomMessage(kMsgSignatureFailed, 0);
  return false;
}

}  // namespace install
