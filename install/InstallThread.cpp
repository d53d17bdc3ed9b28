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
#include "core/Log.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "download/EnumErrorCode.h"
#include "install/FlowReports.h"
#include "install/InstallFlow.h"
#include "install/InstallWindow.h"
#include "install/PackageTransfer.h"
#include "platform/Platform.h"
#include "telemetry/report/ExceptionReport.h"
#include "util/Strings.h"

namespace install {

namespace {

namespace vocab = telemetry::vocab;
using telemetry::report::ExceptionKind;

constexpr int kDownloadAttempts = 4;

// The flow error code reported for a failed download result.
const char* DownloadFailureCode(int result) {
  switch (result) {
    case 6: return vocab::flow::kSizeUnknown;
    case 7: return vocab::flow::kLocalFileNotOpened;
    case 8: return vocab::flow::kNoWorkerThread;
    case 9: return vocab::flow::kNoNetwork;
    case 10: return vocab::flow::kNoProgress;
    case 11: return vocab::flow::kCdnFailureLimit;
    case 12: return vocab::flow::kFileShorterThanRemote;
    case 13: return vocab::flow::kTooManyRedirects;
    case 15: return vocab::flow::kPackageMissingOrSmall;
    case 16:  // a write into the package failed: no space left (or a failing disk)
    case 17: return vocab::flow::kNotEnoughDiskSpace;  // the package is larger than the free space
    default: return vocab::flow::kDownloadOtherResult;
  }
}

int64_t WholeSecondsSince(int64_t startMs) {
  return (platform::Platform::Current().TickCountMs() - startMs) / 1000;
}

}  // namespace

void InstallFlow::InstallThreadFunc() {
  platform::Platform& os = platform::Platform::Current();
  const int64_t threadStartMs = os.TickCountMs();
  packageSize_ = 0;
  abandon_.Raise();

  // ---- configuration
  if (configure_.loadState != 2) {
    configure_.getDownloadInfoXml(true);
    configure_.parseDownloadInfoXml();
    if (configure_.loadState != 2) configure_.loadFromLabels(labelTree_, true);
  }
  if (configure_.loadState == 2) configure_.printContent();
  reports::Pair(vocab::action::kDownloadConfigReady, vocab::key::kDefaultConfig,
                configure_.loadSource == 2 ? "1" : "0");

  // Without a private folder nothing can be downloaded safely; the window must still learn
  // that the attempt ended (as a local file that cannot be opened).
  std::string tempFolder;
  if (!prepareTempDownloadFolder(&tempFolder)) {
    reports::FlowError(DownloadFailureCode(kLocalFileNotOpened));
    window_.PostCustomMessage(kMsgDownloadFailed, kLocalFileNotOpened);
    return;
  }

  // ---- source
  std::string url = checkRemotePath(configure_.candidateUrls);
  url = checkOlderWindowsLink(url);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    usedUrl_ = url;
  }
  if (url.size() < 5) {
    LOG(INFO) << "url is empty";
    configure_.loadState = 1;
    reports::FlowError(vocab::flow::kNoDownloadUrl);
    window_.PostCustomMessage(kMsgDownloadFailed, kNoUsableUrl);
    return;
  }
  {
    std::ostringstream took;
    took << static_cast<double>(os.TickCountMs() - threadStartMs);
    LOG(INFO) << " Speed-Test Totally Take " << took.str() << " ms";
  }
  const int64_t downloadStartMs = os.TickCountMs();

  // ---- files
  const PackageFiles files = getPackageFiles();
  checkStaleFiles();
  window_.StartDownloadTimer();
  if (configure_.loadSource == 2) {
    LOG(INFO) << " Configure Load From File, clearAppData Before Download! ";
    clearAppData();
  }

  // ---- download
  reports::Event(vocab::category::kDownload, vocab::action::kGa4Downloading, firstOrRetry());
  reports::Funnel(vocab::coreFunc::kDownloading, vocab::action::kDownloading, 2);
  auto progress = [this](int64_t downloaded, int64_t total) {
    int64_t none = 0;
    if (total > 0) packageSize_.compare_exchange_strong(none, total);
    window_.DownloadProgress(downloaded, total);
  };
  int result = 0;
  for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
    reports::Pair(vocab::action::kSliceDownloadStart);
    std::string cdnSummary;
    result = transfer_.SuperDownloadFile(url, files.package, cdnSummary, progress);
    if (!cdnSummary.empty()) reports::Event(vocab::category::kOther, vocab::action::kCDNInfor, cdnSummary);
    if (result == 1) {
      // The full-width comma is the original's GBK text; this log is UTF-8.
      if (attempt > 1) LOG(INFO) << "Success\xEF\xBC\x8C" << "The Retry Frequency is: " << attempt - 1;
      break;
    }
    reports::FlowError(DownloadFailureCode(result));
    if (result == 13) reports::Exception(ExceptionKind::TooManyRedirects, configure_.Downloader_id, 0, configure_, url);
    if (attempt == kDownloadAttempts || result == 16 || result == 17) {  // no room: another try would not help
      LOG(INFO) << " The Retry Frequency is: " << kDownloadAttempts - 1;
      break;
    }
    LOG(INFO) << " The Retry Frequency is: " << attempt - 1;
  }

  // ---- download summary
  // A download that ended before its first progress notification still has a size.
  if (result == 1 && packageSize_ == 0) {
    std::error_code error;
    const auto size = std::filesystem::file_size(files.package, error);
    if (!error) packageSize_ = static_cast<int64_t>(size);
  }
  const int64_t downloadMs = os.TickCountMs() - downloadStartMs;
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

  if (result != 1) {
    reports::Event(vocab::category::kOther, vocab::action::kDownErrorCode, "error_" + std::to_string(result));
    const bool noSpace = result == 16 || result == 17;
    window_.PostCustomMessage(noSpace ? kMsgNoEnoughSpace : kMsgDownloadFailed, result);
    return;
  }
  reports::Pair(vocab::action::kDownloadSuccess);
  if (!core::IsExeName(configure_.Extra_download_url)) {
    window_.PostCustomMessage(kMsgAppDownloaded, 0);
    LOG(INFO) << "APP DownloaderSucceed";
    return;
  }

  // ---- verification
  const int64_t verifyStartMs = os.TickCountMs();
  verificationDone_ = 0;
  window_.PostCustomMessage(kMsgCheckingStarted, 0);
  reports::Event(vocab::category::kDownload, vocab::action::kMd5CheckStart, "");
  reports::Funnel(vocab::coreFunc::kMd5Check, vocab::action::kCoreFuncStart, 0);
  reports::Funnel(vocab::coreFunc::kMd5Check, vocab::action::kMd5CheckStart, 1);
  // The embedded configuration carries no digest: its packages are judged by signature alone.
  const bool md5Ok = configure_.loadSource == 2 ||
                     transfer_.checkMD5(files.package, configure_.Md5, configure_.Md5_extra, configure_.Software_version);
  LOG(INFO) << " after md5 ";
  const bool signatureOk = core::FuntionImpl::VerifyEmbeddedSignature(files.package);
  reports::Event(vocab::category::kOther, vocab::action::kMMD5CheckTime, std::to_string(WholeSecondsSince(verifyStartMs)));
  reports::Funnel(vocab::coreFunc::kMd5Check, vocab::action::kMd5CheckFinsh, 2);
  reports::Event(vocab::category::kOther, vocab::action::kMD5CheckTime, std::to_string(WholeSecondsSince(verifyStartMs)));
  reports::Funnel(vocab::coreFunc::kMd5Check, vocab::action::kCoreFuncEnd, 0);
  reports::Event(vocab::category::kDownload, vocab::action::kMd5CheckFinsh, "");

  if (!md5Ok || !signatureOk) {
    const ExceptionKind kind = !md5Ok && !signatureOk ? ExceptionKind::Md5AndSignatureFailed
                               : !md5Ok               ? ExceptionKind::Md5Failed
                                                      : ExceptionKind::SignatureFailed;
    reports::FlowError(kind == ExceptionKind::Md5AndSignatureFailed ? vocab::flow::kMd5AndSignatureFailed
                       : kind == ExceptionKind::Md5Failed           ? vocab::flow::kMd5FailedSignatureOk
                                                                    : vocab::flow::kMd5OkSignatureFailed);
    reports::Exception(kind, labels_.downloaderId, configure_.loadSource, configure_, url);
    if (!signatureOk) {
      window_.PostCustomMessage(kMsgSignatureFailed, 0);
      return;
    }
  }
  // The package gets its run permission only now, after its signature was verified; the
  // private download folder keeps anyone else from changing it before it runs.
  if (!os.SetExecutable(files.package)) LOG(INFO) << " The package could not be made executable: " << files.package;
  runSetupPackage(files, downloadStartMs + downloadMs);
}

}  // namespace install
