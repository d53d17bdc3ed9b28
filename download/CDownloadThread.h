// A worker of the segmented download: its own libcurl handle for its whole life, the one
// local file shared by all workers, and the named file mutex that serialises every
// seek-and-write into it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "download/CLibcurlTool.h"
#include "download/CThread.h"
#include "download/DownloadShared.h"

namespace platform {
class NamedMutex;
}

// What the head of the current segment answer said, reset for every transfer and for every
// response head within it (redirects). The body writer writes nothing until the final head
// proved to be the asked range: status 206 and a Content-Range starting at the asked byte.
struct SegmentAnswer {
  int64_t askedFirst = 0;
  long status = 0;
  int64_t rangeStart = -1;  // -1: no Content-Range seen in this head
  std::string encoding;     // Content-Encoding, empty when none
  bool checked = false;     // the body's first block was checked
  bool accepted = false;
  std::string refusal;      // why the answer was refused, for a person; empty when it was not
};

class CDownloadThread : public CThread {
 public:
  CDownloadThread(platform::NamedMutex* fileMutex, std::FILE* file,
                  std::shared_ptr<download::DownloadShared> shared = std::make_shared<download::DownloadShared>());
  ~CDownloadThread() override;

  // Fetches the stored task's missing bytes once; the task ends finished (1) or failed (2).
  void run() override;

  std::FILE* file() const { return file_; }
  platform::NamedMutex* fileMutex() const { return static_cast<platform::NamedMutex*>(parameter()); }
  CTask* currentTask() const { return task(); }
  SegmentAnswer& answer() { return answer_; }

 private:
  std::FILE* file_;
  std::shared_ptr<download::DownloadShared> shared_;
  std::unique_ptr<CLibcurlTool> tool_;
  SegmentAnswer answer_;
};
