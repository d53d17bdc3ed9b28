// One download segment: bytes StartPos..EndPos of the remote file (the last segment's EndPos
// is the file length itself, one past its last byte; the server answers up to its real end).
//
// DownloadedPos is the next byte to write. It reaches EndPos in two ways: the body writer
// wrote the byte at EndPos (the cut path), or a transfer stopped right after the byte before
// it. Only the first is a complete segment, so the writer also records endByteWritten; the
// task-info file keeps its format and a loaded task is trusted to be complete only when its
// status says finished (see isComplete).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class CTask {
 public:
  enum Status { kNew = 0, kFinished = 1, kFailed = 2, kTaken = 3 };

  std::atomic<int> TaskStatus{kNew};
  std::atomic<int> TaskId{0};
  std::string RemotePath;
  std::string LocalPath;
  std::string CdnResult;
  std::string CdnTrace;
  int64_t StartPos = 0;
  int64_t EndPos = 0;
  std::atomic<int64_t> DownloadedPos{0};
  int64_t ContentLength = 0;
  std::atomic<int> RequestTimes{0};
  // Set when the byte at EndPos reached the file.
  std::atomic<bool> endByteWritten{false};
  // Failed attempts since the segment last moved (the running worker's), and the tick before
  // which it is not asked for again: failures back off instead of storming the server.
  int consecutiveFailures = 0;
  std::atomic<int64_t> notBefore{0};

  // Every byte this segment covers is in the local file. The last segment covers the
  // file's bytes up to ContentLength − 1 only.
  bool isComplete() const {
    int64_t pos = DownloadedPos.load();
    if (ContentLength > 0 && EndPos >= ContentLength) return pos >= ContentLength;
    return pos == EndPos && endByteWritten.load();
  }
};
