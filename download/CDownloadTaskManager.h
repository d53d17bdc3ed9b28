// The segments of one download and their persistence: learns the remote length with a head
// probe (following redirects and noting CDN headers), cuts the file into 4 MiB tasks, keeps
// them in three lists (all, waiting, taken) and writes and reads the task-info file.
//
// The lists belong to one thread at a time: the coordinator while it runs, its owner before
// and after. Workers touch only their own task.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "download/CTask.h"
#include "download/CTaskManager.h"
#include "download/EnumErrorCode.h"

namespace platform {
class NamedMutex;
}

class CDownloadTaskManager : public CTaskManager {
 public:
  static constexpr int64_t kTaskSize = 4194304;  // 4 MiB

  CDownloadTaskManager(std::string remoteUrl, std::string localPath, std::string taskInfoPath);
  ~CDownloadTaskManager() override;

  // Probes the size (5 attempts) and builds the tasks. A non-empty label turns on the
  // probe summary report. 1, 6 (no length) or 13 (redirect loop).
  EnumErrorCode generateDownloadTask(int flag, const std::string& label);
  // Resumes from the task-info file when it fits the remote file and the local file,
  // otherwise deletes both and generates afresh.
  EnumErrorCode loadDownloadTask(int flag, const std::string& label);
  // Remote length, 0 on failure; `code` gets the probe's result, `cdnText` the X-Cache text
  // seen (when any). One probe follows up to 5 redirects; after redirects the remote URL
  // becomes the URL that answered.
  int64_t getContentLength(CURLcode& code, std::string& cdnText);
  // Why the last probe gave no length, in a few words ("connection refused").
  const std::string& probeFailure() const { return probeFailure_; }

  // Writes the task-info file. Positions are read under the file guard (when set), so the
  // file never claims a byte that was not handed to the local file first.
  void saveDownloadTask();
  bool parseTaskInfoFile();
  // 1 fits, 2 length changed (DL025), 3 tasks do not tile the file or claim more than
  // the local file holds (DL026). The remote length is probed unless this process learnt
  // it already; the lengths the file names are remembered only when it fits.
  int checkLoadedTasks();
  bool taskInfoFileExists() const;

  CTask* getTask() override;
  void addTodoTask(CTask* task) override;
  void addDoneTask(CTask* task) override;
  void addTask(CTask* task);
  void requeueFailedTasks();
  void clearTasks();

  // The mutex every write to the local file holds; saveDownloadTask takes it while it
  // reads positions.
  void setFileGuard(platform::NamedMutex* guard) { fileGuard_ = guard; }

  const std::vector<CTask*>& allTasks() const { return allTasks_; }
  const std::deque<CTask*>& waitingTasks() const { return waitingTasks_; }
  const std::vector<CTask*>& takenTasks() const { return takenTasks_; }
  int TasksCount() const { return tasksCount_; }
  int64_t ContentLength() const { return contentLength_; }
  int64_t DownloadTime() const { return downloadTime_; }
  void addDownloadTime(int64_t ms) { downloadTime_ += ms; }
  const std::string& remoteUrl() const { return remoteUrl_; }
  const std::string& localPath() const { return localPath_; }
  const std::string& taskInfoPath() const { return taskInfoPath_; }

 private:
  std::vector<CTask*> allTasks_;
  std::vector<CTask*> takenTasks_;
  std::deque<CTask*> waitingTasks_;
  int tasksCount_ = 0;
  std::string taskInfoPath_;
  std::string remoteUrl_;
  std::string localPath_;
  int64_t contentLength_ = 0;
  int64_t downloadTime_ = 0;
  platform::NamedMutex* fileGuard_ = nullptr;
  std::string probeFailure_;
  std::vector<std::pair<std::string, int64_t>> loadedLengths_;  // (RemotePath, length) read, unchecked
};
