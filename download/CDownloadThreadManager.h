// The worker pool of one download: opens the shared local file for update (created when
// missing) and gives every worker that file and the file mutex.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "download/CThreadManager.h"
#include "download/DownloadShared.h"

class CDownloadThreadManager : public CThreadManager {
 public:
  explicit CDownloadThreadManager(std::string localPath);
  ~CDownloadThreadManager() override;

  // Opens the local file and makes `count` download workers: the number started, or −1
  // when the file cannot be opened (reported as "OpenFileErrCode" with the system code).
  // A file busy in another process (a sharing violation on Windows; "text file busy" here,
  // a running program) ends the processes started from it once and tries again.
  int createThreads(int count) override;
  bool localFileExists() const;
  void closeFile();
  std::FILE* file() const { return file_; }
  // The system's code of the last failed open (0 when it opened).
  int openError() const { return openError_; }
  const std::shared_ptr<download::DownloadShared>& shared() const { return shared_; }

 private:
  // fopen with the update rule; `error` gets errno.
  std::FILE* openLocalFile(int* error) const;

  std::string localPath_;
  std::FILE* file_ = nullptr;
  int openError_ = 0;
  std::shared_ptr<download::DownloadShared> shared_ = std::make_shared<download::DownloadShared>();
};
