/*
 * Runs one download session. SuperDownloadFile builds a CDownloader, initialises it, and then
 * polls it in watch until the coordinator stops by itself or a limit ends the run. A failed init
 * or watch goes through stopAndReset, which stops the workers, takes the CDN summary, fills
 * failureDetail_ and clears the traces of a run that claimed no byte. A finished run goes through
 * finish, which checks the local file's length and size and logs speed figures. fileMd5 and
 * checkMD5 hash the result with OpenSSL EVP and record the digest in a side file.
 */
#include "download/CDownLoadImpl.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "core/Reporter.h"
#include "core/Vocabulary.h"
#include "download/CDownloader.h"
#include "http/CdnUrl.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "platform/PrivateFiles.h"
#include "util/Strings.h"

int CDownLoadImpl::defaultWorkerCount(uint32_t processors) {
  // The multiplication is done in uint32_t, then divided as an integer: 4 processors give 32/5 = 6
  // workers, while 2 processors give 3, which is raised to 4.
  return std::max(4, static_cast<int>(8 * processors / 5));
}

int CDownLoadImpl::SuperDownloadFile(const std::string& url, const std::string& localPath, std::string& cdnSummary,
                                     int /*flag*/) {
  platform::Platform& os = platform::Platform::Current();
  // Zero or a negative count selects the default.
  const int workers = workerCount_ > 0 ? workerCount_ : defaultWorkerCount(os.LogicalProcessorCount());
  // Clearing this keeps a previous call's text from being reported for this one.
  failureDetail_.clear();
  CDownloader downloader(url, localPath, localPath + ".xml", workers, workerStopWaitMs_);

  EnumErrorCode r = downloader.downloadInit(0, "Download");
  if (r != kDownloadSuccess) {
    const int openError = downloader.threadManager().openError();
    // Only kLocalFileNotOpened uses the open errno, and EWOULDBLOCK from the open is reported as
    // another download writing into the file. Other init failures take the task manager's text.
    if (r != kLocalFileNotOpened)
      failureDetail_ = downloader.taskManager().failureText();
    else if (openError == EWOULDBLOCK)
      failureDetail_ = "another download is writing into it";
    else
      failureDetail_ = std::strerror(openError);
    return stopAndReset(downloader, r, localPath, cdnSummary);
  }

  // watch reports success only once the state has gone from running to kStop.
  downloader.setState(CDownloader::kRunning);
  core::CurrentReporter().AddUserLog_funnelPair(false, false, telemetry::vocab::category::kDownload,
                                                telemetry::vocab::action::kSliceDownloading, "", "");
  SpeedRange speeds;
  const int watched = watch(downloader, url, &speeds);
  if (watched != kDownloadSuccess) return stopAndReset(downloader, watched, localPath, cdnSummary);
  return finish(downloader, localPath, cdnSummary, speeds);
}

int CDownLoadImpl::watch(CDownloader& downloader, const std::string& url, SpeedRange* speeds) {
  platform::Platform& os = platform::Platform::Current();
  const bool cdnUrl = http::IsCdnUrl(url);
  const int taskCount = downloader.taskManager().TasksCount();
  const int64_t contentLength = downloader.taskManager().ContentLength();
  int64_t lastBytes = 0;
  // Ticks are kept in 32 bits and their differences are taken as int32_t, so elapsed times stay
  // right across a wrap of the millisecond counter.
  uint32_t lastGrowthTick = static_cast<uint32_t>(os.TickCountMs());

  if (!os.IsNetworkAlive(url)) {
    LOG(INFO) << "network is  no  alive";
    return kNetworkDown;
  }
  for (;;) {
    const DownloadProgress p = downloader.progress();
    // A write error is checked before anything else on each pass and ends the run whatever the
    // progress.
    if (int error = downloader.writeError()) {
      // A full disk or a failing one: no later attempt of any segment would do better.
      failureDetail_ = std::strerror(error);
      LOG(INFO) << " local file write failed: " << failureDetail_;
      return kDiskWriteFailed;
    }
    if (p.downloadedBytes < lastBytes) {
      // The download started over from byte 0 (a server that ignores ranges): count from here.
      lastBytes = p.downloadedBytes;
      lastGrowthTick = p.tick;
    } else if (p.downloadedBytes > lastBytes) {
      // A zero or negative interval is skipped so it cannot divide by zero. Example: 3,145,728
      // more bytes over 1500 ms is 3 MiB / 1.5 s = 2.0 MiB/s.
      if (static_cast<int32_t>(p.tick - lastGrowthTick) > 0) {
        double speed = (static_cast<double>(p.downloadedBytes - lastBytes) / 1024 / 1024) /
                       (static_cast<double>(p.tick - lastGrowthTick) / 1000);
        speeds->fastest = std::max(speeds->fastest, speed);
        speeds->slowest = std::min(speeds->slowest, speed);
      }
      lastBytes = p.downloadedBytes;
      lastGrowthTick = p.tick;
    } else if (p.downloadedBytes == lastBytes && static_cast<int32_t>(p.tick - lastGrowthTick) >= noProgressLimitMs_) {
      LOG(INFO) << "too long no speed:";
      return kNoProgress;
    }
    // This applies to CDN URLs only. With 8 tasks, the 25th request ends the run.
    if (p.requestTimes > 3 * taskCount && cdnUrl) {
      LOG(INFO) << " ---cdn fail:" << p.requestTimes << " > 3 * " << taskCount;
      return kCdnFailureLimit;
    }
    // The limits are checked before the stop, so a limit that trips on the same pass still decides
    // the result.
    if (downloader.state() == CDownloader::kStop) return kDownloadSuccess;
    // Before the coordinator's first update the record holds nothing yet (a resumed download
    // would flash back to 0); every published record counts at least one byte per task.
    if (progress_ && p.downloadedBytes > 0) progress_(p.downloadedBytes, contentLength);
    if (!os.IsNetworkAlive(url)) {
      LOG(INFO) << "network is  no  alive";
      return kNetworkDown;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(watchdogPauseMs_));
  }
}

int CDownLoadImpl::stopAndReset(CDownloader& downloader, int code, const std::string& localPath,
                                std::string& cdnSummary) {
  downloader.setState(CDownloader::kStop);
  // The wait is bounded by kCoordinatorWaitMs (180 s).
  downloader.waitForCoordinator(kCoordinatorWaitMs);
  cdnSummary = downloader.getCdnSummary();
  // Both facts are read before reset() runs.
  const bool madeTasks = !downloader.taskManager().allTasks().empty();
  const bool nothingHeld = !downloader.anyByteClaimed();
  // A detail already set by init or watch is kept; the downloader's last failure fills only an
  // empty one.
  if (failureDetail_.empty()) failureDetail_ = downloader.lastFailure();
  if (downloader.workersStuck())
    failureDetail_ = "a download thread did not end in time" + (failureDetail_.empty() ? "" : "; " + failureDetail_);
  downloader.reset();
  // A run that made tasks but got no byte leaves nothing behind that a later run could
  // mistake for a download to resume: no task-info, and no empty local file.
  if (madeTasks && nothingHeld) {
    std::error_code ignored;
    std::filesystem::remove(localPath + ".xml", ignored);
    // If file_size fails, for example because there is no file, `ignored` is set and nothing is
    // removed. Only a file of length zero is deleted.
    if (std::filesystem::file_size(localPath, ignored) == 0 && !ignored) std::filesystem::remove(localPath, ignored);
  }
  return code;
}

int CDownLoadImpl::finish(CDownloader& downloader, const std::string& localPath, std::string& cdnSummary,
                          const SpeedRange& speeds) {
  downloader.waitForCoordinator(kCoordinatorWaitMs);
  downloader.updateProgress();
  cdnSummary = downloader.getCdnSummary();
  const DownloadProgress p = downloader.progress();
  const int64_t contentLength = downloader.taskManager().ContentLength();
  const bool dispatched = downloader.dispatched();
  const std::string lastFailure = downloader.lastFailure();
  downloader.reset();

  // A short result reports the downloader's last failure as the detail.
  if (p.downloadedBytes < contentLength) {
    failureDetail_ = lastFailure;
    LOG(INFO) << " lenth is error, less than remote file.";
    return kShorterThanRemote;
  }
  std::error_code error;
  auto size = std::filesystem::file_size(localPath, error);
  // A file under kMinimumFileSize (1 MiB) is rejected even when it matches the remote length.
  if (error || static_cast<int64_t>(size) < kMinimumFileSize) return kLocalFileMissingOrSmall;
  // Bytes beyond the remote length (an older, longer file of the same name that no
  // task-info described) are not part of the download.
  if (static_cast<int64_t>(size) > contentLength) std::filesystem::resize_file(localPath, contentLength, error);
  // When dispatched() is false, the callback gets a final full count and no speed lines are
  // logged.
  if (!dispatched) {
    if (progress_) progress_(contentLength, contentLength);
    return kDownloadSuccess;
  }
  LOG(INFO) << " Average speed: "
            << util::Format("%.1fMB/s", std::trunc(p.averageSpeed() / 1048576.0 * 100) / 100);
  LOG(INFO) << " Download speed range " << util::Format("%.1f MB/s", speeds.slowest) << " - "
            << util::Format("%.1f MB/s", speeds.fastest);
  return kDownloadSuccess;
}

std::string CDownLoadImpl::fileMd5(const std::string& path) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    // The file is read in 1 MiB blocks, so memory use does not grow with the file's size.
    std::vector<unsigned char> block(1048576);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), file)) > 0) EVP_DigestUpdate(ctx.get(), block.data(), n);
    std::fclose(file);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &size);
  return util::HexLower(digest, size);
}

bool CDownLoadImpl::checkMD5(const std::string& path, const std::string& expectedA, const std::string& expectedB,
                             const std::string& version) {
  const std::string digest = fileMd5(path);
  LOG(INFO) << " MD5 of file " << path << " is " << digest;
  // The version is the server's text: escaped, so it cannot break the side file's one line.
  platform::WritePrivateFile(path + ".db", util::EscapeControlCharacters(version) + "###" + digest);
  // A match with either expected digest is enough.
  return util::EqualsIgnoreCaseAscii(digest, expectedA) || util::EqualsIgnoreCaseAscii(digest, expectedB);
}
