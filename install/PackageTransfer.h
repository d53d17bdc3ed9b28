// The download engine as the install flow uses it: one watched, segmented download of a URL
// into a local file, the MD5 check that records its side file, and the head probe of the
// link check. EngineTransfer is the real one; tests may substitute their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace install {

class PackageTransfer {
 public:
  using ProgressCallback = std::function<void(int64_t downloaded, int64_t total)>;

  virtual ~PackageTransfer() = default;

  // A download result (1 success, else the engine's failure code); `cdnSummary` gets the
  // CDN summary text, empty when the segments saw no CDN headers.
  virtual int SuperDownloadFile(const std::string& url, const std::string& localPath, std::string& cdnSummary,
                                const ProgressCallback& progress) = 0;

  // MD5 of `path` compared with either expected digest; writes "<version>###<md5>" to
  // path + ".db" whatever the outcome.
  virtual bool checkMD5(const std::string& path, const std::string& expectedA, const std::string& expectedB,
                        const std::string& version) = 0;

  // The digest alone (32 lower-case hex digits; empty when the file cannot be read).
  virtual std::string fileMd5(const std::string& path) = 0;

  // Header-only request; *status gets the last HTTP status (0 when none). The transfer result.
  virtual int ProbeStatus(const std::string& url, long* status) = 0;
};

}  // namespace install
