// A worker of the segmented download: its own libcurl handle for its whole life and the one
// local file shared by all workers, written at positions (no lock, no shared file position).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "download/CLibcurlTool.h"
#include "download/CThread.h"
#include "download/DownloadShared.h"

namespace platform {
class PositionalFile;
}

// What the head of the current segment answer said, reset for every transfer and for every
// response head within it (redirects). The body writer writes nothing until the final head
// proved to be the asked range (status 206 and a Content-Range starting at the asked byte),
// or the whole file for a segment that starts at byte 0.
struct SegmentAnswer {
  int64_t askedFirst = 0;
  long status = 0;
  int64_t rangeStart = -1;     // -1: no Content-Range seen in this head
  int64_t contentLength = -1;  // -1: no Content-Length seen in this head
  std::string encoding;        // Content-Encoding, empty when none
  bool checked = false;        // the body's first block was checked
  bool accepted = false;
  std::string refusal;         // why the answer was refused, for a person; empty when it was not
};

class CDownloadThread : public CThread {
 public:
  // A failed segment waits this long times 2^(failures - 1), at most kRetryCapMs, each
  // wait cut to between half and all of it at random so that segments do not retry in step.
  static constexpr int64_t kRetryBaseMs = 250;
  static constexpr int64_t kRetryCapMs = 8000;

  CDownloadThread(std::shared_ptr<platform::PositionalFile> file,
                  std::shared_ptr<download::DownloadShared> shared = std::make_shared<download::DownloadShared>());
  ~CDownloadThread() override;

  // Fetches the stored task's missing bytes once; the task ends finished (1) or failed (2).
  void run() override;

  platform::PositionalFile* file() const { return file_.get(); }
  download::DownloadShared& shared() const { return *shared_; }
  CTask* currentTask() const { return task(); }
  SegmentAnswer& answer() { return answer_; }

 private:
  void backOff(CTask* task, bool moved);

  std::shared_ptr<platform::PositionalFile> file_;
  std::shared_ptr<download::DownloadShared> shared_;
  std::unique_ptr<CLibcurlTool> tool_;
  SegmentAnswer answer_;
  std::minstd_rand random_;
};
