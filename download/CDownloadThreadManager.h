// The worker pool of one download: opens the shared local file for writes at positions
// (created when missing, never truncated, this process's alone while open) and gives every
// worker that file.
#pragma once

#include <memory>
#include <string>

#include "download/CThreadManager.h"
#include "download/DownloadShared.h"
#include "platform/Platform.h"

class CDownloadThreadManager : public CThreadManager {
 public:
  explicit CDownloadThreadManager(std::string localPath);
  ~CDownloadThreadManager() override;

  // Opens the local file and makes `count` download workers: the number started, or −1
  // when the file cannot be opened (reported as "OpenFileErrCode" with the system code).
  // A file busy in another process (a sharing violation on Windows; "text file busy" here,
  // a running program) ends the processes started from it once and tries again. A file
  // another process is downloading into is refused (EWOULDBLOCK), never shared.
  int createThreads(int count) override;
  bool localFileExists() const;
  // Drops the pool's hold on the file; it closes once no worker holds it either.
  void closeFile();
  platform::PositionalFile* file() const { return file_.get(); }
  // The system's code of the last failed open (0 when it opened).
  int openError() const { return openError_; }
  const std::shared_ptr<download::DownloadShared>& shared() const { return shared_; }

 private:
  std::shared_ptr<platform::PositionalFile> openLocalFile(int* error) const;

  std::string localPath_;
  std::shared_ptr<platform::PositionalFile> file_;
  int openError_ = 0;
  std::shared_ptr<download::DownloadShared> shared_ = std::make_shared<download::DownloadShared>();
};
