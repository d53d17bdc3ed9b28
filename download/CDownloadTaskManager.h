// The segments of one download and their persistence: learns the remote length with a head
// probe (following redirects and noting CDN headers), cuts the file into 4 MiB tasks, keeps
// them in three lists (all, waiting, taken) and writes and reads the task-info file.
//
// The lists belong to one thread at a time: the coordinator while it runs, its owner before
// and after. Workers touch only their own task.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "download/CTask.h"
#include "download/CTaskManager.h"
#include "download/EnumErrorCode.h"

class CDownloadTaskManager : public CTaskManager {
 public:
  static constexpr int64_t kTaskSize = 4194304;  // 4 MiB

  CDownloadTaskManager(std::string remoteUrl, std::string localPath, std::string taskInfoPath);
  ~CDownloadTaskManager() override;

  // Probes the size (5 attempts) and builds the tasks. A non-empty label turns on the
  // probe summary report. 1, 6 (no length), 13 (redirect loop) or 17 (the file would not
  // fit the free space where it goes; nothing is built then). A server that says it has no
  // ranges ("Accept-Ranges: none") gets one task for the whole file.
  EnumErrorCode generateDownloadTask(int flag, const std::string& label);
  // Resumes from the task-info file when it fits the remote file and the local file,
  // otherwise deletes both and generates afresh. Resumed tasks fetch from where this run's
  // URL leads now, never from a target stored by an earlier run (signed links expire). When
  // the length cannot be checked (the server is out of reach) both files are kept and the
  // result is 6.
  EnumErrorCode loadDownloadTask(int flag, const std::string& label);
  // Remote length, 0 on failure; `code` gets the probe's result, `cdnText` the X-Cache text
  // seen (when any). One probe follows up to 5 redirects; after redirects the remote URL
  // becomes the URL that answered.
  int64_t getContentLength(CURLcode& code, std::string& cdnText);
  // Why the tasks could not be made, in a few words ("connection refused").
  const std::string& failureText() const { return failure_; }

  // Writes the task-info file (nothing when there is no task). A position is stored only
  // after its bytes were handed to the local file, so the file never claims a byte the
  // local file lacks.
  void saveDownloadTask();
  bool parseTaskInfoFile();
  // 1 fits, 2 length changed (DL025), 3 tasks do not tile the file or claim more than
  // the local file holds (DL026), 4 the remote length could not be learnt (5 probes). The remote length is probed unless this process learnt
  // it already; the lengths the file names are remembered only when it fits.
  int checkLoadedTasks();
  bool taskInfoFileExists() const;

  CTask* getTask() override;
  // The first waiting task that is due at `nowMs` (a failed one waits out its back-off),
  // taken like getTask; null when none is.
  CTask* getReadyTask(int64_t nowMs);
  void addTodoTask(CTask* task) override;
  void addDoneTask(CTask* task) override;
  void addTask(CTask* task);
  void requeueFailedTasks();
  void clearTasks();
  // Takes a task out of every list; the caller owns it then.
  std::unique_ptr<CTask> releaseTask(CTask* task);
  // Replaces the tasks with one for the whole file, from byte 0 (a server that ignores
  // ranges can only send it whole).
  void collapseToOneTask();

  const std::vector<CTask*>& allTasks() const { return allTasks_; }
  const std::deque<CTask*>& waitingTasks() const { return waitingTasks_; }
  const std::vector<CTask*>& takenTasks() const { return takenTasks_; }
  int TasksCount() const { return tasksCount_; }
  // The free space where the local file goes holds what it still needs; logged and noted
  // as the failure when not. True when the space cannot be learnt.
  bool hasRoomForFile();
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
  std::string failure_;
  bool rangesRefused_ = false;  // the last probe said "Accept-Ranges: none"
  std::vector<std::pair<std::string, int64_t>> loadedLengths_;  // (RemotePath, length) read, unchecked
};
