// The task-info file beside the local file: an XML document that lets a later run resume.
//
//   <TaskInfo><TasksCount/><ContentLength/><DownloadTime/>
//     <Task><StartPos/><EndPos/><DownloadedPos/><RemotePath/><LocalPath/><TaskStatus/>
//           <TaskId/><RequestTimes/></Task>...</TaskInfo>
//
// Written to a temporary name and renamed over the old file, so a crash at any moment
// leaves either the old or the new document, never a torn one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace download {

struct TaskRecord {
  int64_t StartPos = 0;
  int64_t EndPos = 0;
  int64_t DownloadedPos = 0;
  std::string RemotePath;
  std::string LocalPath;
  int TaskStatus = 0;
  int TaskId = 0;
  int RequestTimes = 0;
};

struct TaskInfo {
  int TasksCount = 0;
  int64_t ContentLength = 0;
  int64_t DownloadTime = 0;
  std::vector<TaskRecord> tasks;
};

// False when the file could not be written (the old file, if any, is left as it was).
bool WriteTaskInfoFile(const std::string& path, const TaskInfo& info);

// Reads what the file holds, element by element: the root is the first element whatever
// its name, unknown elements are skipped, numbers that are not numbers read as 0. An
// unreadable or malformed file gives an empty TaskInfo. `onRemotePath` runs after each
// task's RemotePath is read, with the ContentLength read so far.
struct TaskInfoReader {
  virtual ~TaskInfoReader() = default;
  virtual void onRemotePath(const std::string& remotePath, int64_t contentLength) {}
};
TaskInfo ReadTaskInfoFile(const std::string& path, TaskInfoReader* reader = nullptr);

}  // namespace download
