// The download session the install flow runs: one complete segmented download of a URL into
// a local file, watched by a watchdog (progress to the window, speed figures, a no-progress
// limit, a failed-attempt limit on CDN URLs, network loss), and the MD5 check of the result.
//
// The task-info file (local path + ".xml") and the partial local file outlive every call,
// which is what lets the next call or the next run resume.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "download/EnumErrorCode.h"

class CDownloader;

class CDownLoadImpl {
 public:
  // (downloaded bytes, total bytes); runs on the calling thread of SuperDownloadFile.
  using ProgressCallback = std::function<void(int64_t downloaded, int64_t total)>;

  static constexpr int64_t kNoProgressLimitMs = 60000;
  static constexpr int64_t kCoordinatorWaitMs = 180000;
  static constexpr int64_t kMinimumFileSize = 1048576;

  void setProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
  // Workers per download; 0 (the default): the larger of 4 and 8/5 of the processors.
  void setWorkerCount(int count) { workerCount_ = count; }
  // The no-progress limit; tests shorten it.
  void setNoProgressLimitMs(int64_t ms) { noProgressLimitMs_ = ms; }
  // Pause between watchdog passes.
  void setWatchdogPauseMs(int64_t ms) { watchdogPauseMs_ = ms; }
  // How long a stop waits for the workers in all before it gives up on a stuck one.
  void setWorkerStopWaitMs(int64_t ms) { workerStopWaitMs_ = ms; }

  // An EnumErrorCode value; `cdnSummary` gets the CDN summary of the segments (empty when
  // none saw CDN headers). UTF-8 URL and path; `flag` is not used.
  int SuperDownloadFile(const std::string& url, const std::string& localPath, std::string& cdnSummary,
                        int flag = 0);
  // What made the last SuperDownloadFile fail, in a few words ("connection refused"); empty
  // after a success or when nothing more is known than the result.
  const std::string& failureDetail() const { return failureDetail_; }

  // MD5 of the file (32 lower-case hex digits; the digest of no data when the file cannot
  // be read), recorded with `version` in the side file path + ".db" ("<version>###<md5>", the
  // version's control characters escaped), then compared with `expectedA` and `expectedB`
  // without regard to case (servers write digests in either).
  static bool checkMD5(const std::string& path, const std::string& expectedA, const std::string& expectedB,
                       const std::string& version);
  // The digest alone, as checkMD5 computes it.
  static std::string fileMd5(const std::string& path);

  // The default worker count for `processors` logical processors.
  static int defaultWorkerCount(uint32_t processors);

 private:
  // The slowest and fastest speed between two progress records, in MiB/s.
  struct SpeedRange {
    double fastest = 0.0;
    double slowest = 102400.0;
  };
  // Watches the running download: kDownloadSuccess once the coordinator stopped by itself,
  // else the result a limit or a loss ended it with.
  int watch(CDownloader& downloader, const std::string& url, SpeedRange* speeds);
  // Stops the download, resets it and returns `code`; a run that claimed no byte leaves no
  // task-info and no empty local file behind.
  int stopAndReset(CDownloader& downloader, int code, const std::string& localPath, std::string& cdnSummary);
  // After the coordinator stopped by itself: the checks of the whole file and the speed lines.
  int finish(CDownloader& downloader, const std::string& localPath, std::string& cdnSummary,
             const SpeedRange& speeds);

  ProgressCallback progress_;
  int workerCount_ = 0;
  int64_t noProgressLimitMs_ = kNoProgressLimitMs;
  int64_t watchdogPauseMs_ = 50;
  int64_t workerStopWaitMs_ = 30000;
  std::string failureDetail_;
};
