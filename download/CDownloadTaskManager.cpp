/*
 * Plans and persists the segments of one download. getContentLength learns the remote length from
 * a memo of this process or from a probe, reports CDN headers, keeps a redirect target and notes
 * whether ranges are refused. generateDownloadTask cuts that length into kTaskSize tasks.
 * loadDownloadTask first tries to resume through parseTaskInfoFile and checkLoadedTasks, which
 * must run in that order. Every task is owned through allTasks_ and is also kept in waitingTasks_
 * (still to fetch) or takenTasks_ (with a worker, finished or failed). getTask and getReadyTask
 * move tasks from waiting to taken, and requeueFailedTasks moves failed ones back.
 */
#include "download/CDownloadTaskManager.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Reporter.h"
#include "core/Vocabulary.h"
#include "download/CLibcurlTool.h"
#include "download/ContentLengthMemo.h"
#include "download/TaskInfoFile.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "util/Strings.h"

namespace vocab = telemetry::vocab;

namespace {

// Both generateDownloadTask and checkLoadedTasks probe up to this many times, 100 ms apart; the
// probe summary report has one slot per try.
constexpr int kSizeAttempts = 5;
// checkLoadedTasks: the remote length could not be learnt at all.
constexpr int kLengthUnknown = 4;

void ReportFlowError(const char* code) {
  core::CurrentReporter().AddEvent(vocab::category::kOther, vocab::action::kFlowError, code, false);
}

// While the task-info file is read, collects each remote path with its stored length and drops a
// zero length or an empty path, so parseTaskInfoFile can hold the pairs back until
// checkLoadedTasks has confirmed the file.
struct MemoFiller : download::TaskInfoReader {
  void onRemotePath(const std::string& remotePath, int64_t contentLength) override {
    if (contentLength != 0 && !remotePath.empty()) pending.emplace_back(remotePath, contentLength);
  }
  std::vector<std::pair<std::string, int64_t>> pending;
};

}  // namespace

CDownloadTaskManager::CDownloadTaskManager(std::string remoteUrl, std::string localPath, std::string taskInfoPath)
    : taskInfoPath_(std::move(taskInfoPath)), remoteUrl_(std::move(remoteUrl)), localPath_(std::move(localPath)) {}

// Tasks are heap objects owned through allTasks_, so they are freed here.
CDownloadTaskManager::~CDownloadTaskManager() { clearTasks(); }

// A length remembered earlier in this process answers without a request, leaving code untouched.
// Otherwise one probe decides: the status must be exactly 200, and the length comes from the text
// after '/' of Content-Range, else from Content-Length. On failure the result is 0 and failure_
// says why.
int64_t CDownloadTaskManager::getContentLength(CURLcode& code, std::string& cdnText) {
  if (int64_t known = download::FindContentLength(remoteUrl_)) {
    cdnText.clear();
    return known;
  }
  code = CURLE_OK;
  CLibcurlTool tool;
  LOG(INFO) << "befor getContentLength GetHeader";
  ProbeAnswer answer;
  code = tool.httpGet(remoteUrl_, answer);
  LOG(INFO) << "after getContentLength GetHeader";
  const http::ResponseHeads& heads = answer.heads;

  // CDN headers, by name in any case, wherever in the chain they came.
  auto cacheStatus = heads.FindRawInAny("CF-Cache-Status");
  // For a CF-RAY value like "abc-xyz", the location is "xyz", the text after the first dash, and
  // the event text is the location, '/', then the cache status as sent. cdnText is filled only
  // from X-Cache, when this pair is incomplete.
  auto ray = heads.FindRawInAny("CF-RAY");
  const size_t dash = ray ? ray->find('-') : std::string::npos;
  if (cacheStatus && dash != std::string::npos) {
    // The status keeps the blank after its colon, as the product has always reported it.
    const std::string location = util::Trim(ray->substr(dash + 1));
    LOG(INFO) << " Cdn result: " << *cacheStatus << ", " << location;
    core::CurrentReporter().AddEvent(vocab::category::kDownload, vocab::action::kGa4CdnStatus,
                                     (location + "/" + *cacheStatus).c_str(), false);
  } else if (auto xCache = heads.FindRawInAny("X-Cache")) {
    cdnText = util::Trim(*xCache);
    LOG(INFO) << " Cdn result: " << cdnText;
    core::CurrentReporter().AddEvent(vocab::category::kDownload, vocab::action::kGa4CdnStatus, cdnText.c_str(),
                                     false);
  }

  if (answer.status != 200) {
    // A transport error takes libcurl's description; a completed request with any other status,
    // 206 included, is named by its number, e.g. "the server answered 404".
    failure_ = code != CURLE_OK ? tool.describe(code)
                                     : "the server answered " + std::to_string(answer.status);
    cdnText.clear();
    return 0;
  }
  // The probe followed the redirects itself; the tasks fetch from where they led, so each
  // segment does not pay for the hops again.
  if (answer.redirects > 0 && !answer.effectiveUrl.empty()) remoteUrl_ = answer.effectiveUrl;
  // Only an explicit "none", in any case, counts as refusing; a missing Accept-Ranges header still
  // lets the file be split.
  rangesRefused_ = util::EqualsIgnoreCaseAscii(heads.Find("Accept-Ranges").value_or(""), "none");
  std::string number;
  // Content-Range wins over Content-Length: for "bytes 0-99/5000" the text after '/' gives 5000. A
  // Content-Range without '/' leaves empty text, which ends as length 0.
  if (auto range = heads.Find("Content-Range")) {
    size_t slash = range->find('/');
    number = slash == std::string::npos ? "" : range->substr(slash + 1);
  } else if (auto length = heads.Find("Content-Length")) {
    number = *length;
  } else {
    failure_ = "the answer gave no length";
    return 0;
  }
  int64_t length = 0;
  // Text that does not parse, or a negative value, becomes 0, which callers take as failure; "
  // 12345 " is trimmed and gives 12345.
  if (!util::ParseInt64(util::Trim(number), &length) || length < 0) length = 0;
  if (length == 0) failure_ = "the answer gave no usable length";
  LOG(INFO) << " Get Contentlength = " << length;
  // Stored under the URL the probe ended at, so a later call with the updated remoteUrl_ is
  // answered from the memo.
  download::RememberContentLength(remoteUrl_, length);
  return length;
}

// Stops at the first positive length. The flag argument is not read.
EnumErrorCode CDownloadTaskManager::generateDownloadTask(int /*flag*/, const std::string& label) {
  std::string cdnText;
  std::vector<std::string> attempts;
  CURLcode code = CURLE_OK;
  int64_t length = 0;
  for (int i = 0; i < kSizeAttempts; ++i) {
    length = getContentLength(code, cdnText);
    if (length > 0) {
      attempts.push_back("Success");
      break;
    }
    attempts.push_back(util::Format("error:%d", static_cast<int>(code)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  while (attempts.size() < kSizeAttempts) attempts.push_back("Null");
  if (!label.empty()) {
    std::string summary = util::Format("%s/%s/%s/%s/%s", attempts[0].c_str(), attempts[1].c_str(),
                                       attempts[2].c_str(), attempts[3].c_str(), attempts[4].c_str());
    core::CurrentReporter().AddEvent(vocab::category::kOther, vocab::action::kDownload, summary.c_str(), false);
    LOG(INFO) << " GetSize: " << label << ", " << summary;
  }
  if (length <= 0) {
    LOG(INFO) << " [Error]: " << "Get ContentLength Fail, tried 5 times";
    // Only the code of the last try chooses the error returned.
    return code == CURLE_TOO_MANY_REDIRECTS ? kTooManyRedirects : kNoRemoteLength;
  }

  // A length is checked before anything is built from it: a server that claims 2^53 bytes
  // gets a clear result, not a task list the size of the memory.
  contentLength_ = length;
  if (!hasRoomForFile()) {
    contentLength_ = 0;
    return kNoRoomForFile;
  }
  // Integer division lets the last task absorb the remainder: 10,000,000 bytes give 10000000 /
  // 4194304 = 2 tasks, bytes 0-4194303 and 4194304 up to EndPos 10,000,000. A length under
  // kTaskSize, or refused ranges, gives one task.
  const int64_t count = rangesRefused_ ? 1 : std::max<int64_t>(1, length / kTaskSize);
  // Task ids and tasksCount_ are int, so a count past INT32_MAX could not be numbered; the file is
  // refused as kNoRoomForFile instead.
  if (count > std::numeric_limits<int32_t>::max()) {
    failure_ = "the file is too large (" + std::to_string(length) + " bytes)";
    LOG(INFO) << " [Error]: " << failure_;
    contentLength_ = 0;
    return kNoRoomForFile;
  }
  if (rangesRefused_) LOG(INFO) << " The server takes no ranges: one stream of the whole file";
  tasksCount_ = static_cast<int>(count);
  for (int i = 1; i <= tasksCount_; ++i) {
    auto* task = new CTask();
    task->StartPos = static_cast<int64_t>(i - 1) * kTaskSize;
    // The last task's EndPos is contentLength_ itself; checkLoadedTasks expects this layout when
    // it requires the tiling to end at contentLength_ + 1.
    task->EndPos = i == tasksCount_ ? contentLength_ : static_cast<int64_t>(i) * kTaskSize - 1;
    task->DownloadedPos = task->StartPos;
    task->TaskStatus = CTask::kNew;
    task->TaskId = i;
    task->RemotePath = remoteUrl_;
    task->LocalPath = localPath_;
    task->ContentLength = contentLength_;
    task->RequestTimes = 0;
    task->CdnResult = cdnText;
    addTask(task);
  }
  return kDownloadSuccess;
}

// Check results 2 (length changed) and 3 (tasks do not fit) delete the local file and the
// task-info file and fall through to a fresh generation. The flag only passes on to it.
EnumErrorCode CDownloadTaskManager::loadDownloadTask(int flag, const std::string& label) {
  if (taskInfoFileExists()) {
    bool allFinished = parseTaskInfoFile();
    const int check = checkLoadedTasks();
    if (check == kLengthUnknown) {
      // No answer is no evidence that the file changed: keep what was downloaded.
      LOG(INFO) << " taskinfo kept, the remote length could not be checked: " << failure_;
      // The parsed tasks are dropped, but both files stay, so a later run can try the resume
      // again.
      clearTasks();
      return kNoRemoteLength;
    }
    if (check == 1) {
      LOG(INFO) << " Load tasks from file success!";
      // This run's URL, as it leads now, for every task: a target an earlier run was sent
      // to may have expired (signed CDN links do).
      for (CTask* task : allTasks_) task->RemotePath = remoteUrl_;
      // Checked after parsing so that a partly written local file only needs room for the bytes
      // still missing.
      if (!hasRoomForFile()) {
        clearTasks();
        return kNoRoomForFile;
      }
      if (!allFinished)
        core::CurrentReporter().AddUserLog_funnelPair(false, false, vocab::category::kDownload,
                                                      vocab::action::kResumUpload, "", "");
      return kDownloadSuccess;
    }
    LOG(INFO) << " taskinfo file error";
    clearTasks();
    std::remove(localPath_.c_str());
    std::remove(taskInfoPath_.c_str());
    // Reset so the fresh generation starts its length and elapsed time from zero.
    contentLength_ = 0;
    downloadTime_ = 0;
  }
  return generateDownloadTask(flag, label);
}

// The coordinator calls this while workers may still advance their tasks, so each atomic field is
// read once through load() into a plain record.
void CDownloadTaskManager::saveDownloadTask() {
  // A list without tasks describes nothing a later run could resume; written, it would only
  // fail the next run's check and cost it the local file.
  if (allTasks_.empty()) return;
  download::TaskInfo info;
  info.TasksCount = tasksCount_;
  info.ContentLength = contentLength_;
  info.DownloadTime = downloadTime_;
  info.tasks.reserve(allTasks_.size());
  for (const CTask* task : allTasks_) {
    download::TaskRecord r;
    r.StartPos = task->StartPos;
    r.EndPos = task->EndPos;
    r.DownloadedPos = task->DownloadedPos.load();
    r.RemotePath = task->RemotePath;
    r.LocalPath = task->LocalPath;
    // A worker marks its task finished only after the end byte was written, so a stored 1
    // is always backed by the file.
    r.TaskStatus = task->TaskStatus.load();
    r.TaskId = task->TaskId.load();
    r.RequestTimes = task->RequestTimes.load();
    info.tasks.push_back(std::move(r));
  }
  download::WriteTaskInfoFile(taskInfoPath_, info);
}

// Returns whether every stored task was finished, which is also true for a file with no tasks.
// Zero values in the file leave the current count, length and time as they were. addTask files the
// finished tasks as taken and the rest as waiting.
bool CDownloadTaskManager::parseTaskInfoFile() {
  MemoFiller memo;
  download::TaskInfo info = download::ReadTaskInfoFile(taskInfoPath_, &memo);
  // The stored lengths are remembered only once checkLoadedTasks has compared them with
  // the server: remembered before, they would answer that very comparison and a file
  // that changed size between runs would never be noticed.
  loadedLengths_ = std::move(memo.pending);
  if (info.TasksCount) tasksCount_ = info.TasksCount;
  if (info.ContentLength) contentLength_ = info.ContentLength;
  if (info.DownloadTime) downloadTime_ = info.DownloadTime;
  bool allFinished = true;
  for (const download::TaskRecord& r : info.tasks) {
    auto* task = new CTask();
    task->StartPos = r.StartPos;
    task->EndPos = r.EndPos;
    task->DownloadedPos = r.DownloadedPos;
    task->RemotePath = r.RemotePath;
    task->LocalPath = r.LocalPath;
    task->TaskStatus = r.TaskStatus;
    task->TaskId = r.TaskId;
    // The request count starts again for this run rather than from the stored value.
    task->RequestTimes = 0;
    task->ContentLength = contentLength_;
    // Only a finished segment is known to hold its end byte.
    task->endByteWritten = r.TaskStatus == CTask::kFinished;
    if (r.TaskStatus != CTask::kFinished) allFinished = false;
    addTask(task);
  }
  return allFinished;
}

// Returns 1 only when the remote length equals the stored one, the tasks tile 0 to contentLength_
// in TaskId order with every position inside its range, and the local file is at least as long as
// the furthest byte claimed.
int CDownloadTaskManager::checkLoadedTasks() {
  CURLcode code = CURLE_OK;
  std::string cdnText;
  int64_t remote = 0;
  for (int i = 0; i < kSizeAttempts && remote == 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    remote = getContentLength(code, cdnText);
  }
  if (remote == 0) return kLengthUnknown;
  if (remote != contentLength_) {
    ReportFlowError(vocab::flow::kTaskListLengthDiffers);
    return 2;
  }
  bool fits = true;
  int64_t expectedStart = 0;
  int64_t claimedEnd = 0;  // one past the last byte the tasks say is in the local file
  for (const CTask* task : allTasks_) {
    const int64_t pos = task->DownloadedPos.load();
    // Task 2, for example, must start at 4194304 and follow a task ending at 4194303; a finished
    // task must sit exactly at its EndPos.
    if (task->StartPos != static_cast<int64_t>(task->TaskId.load() - 1) * kTaskSize ||
        task->StartPos != expectedStart || pos < task->StartPos || pos > task->EndPos ||
        (task->TaskStatus.load() == CTask::kFinished && pos != task->EndPos)) {
      fits = false;
      break;
    }
    expectedStart = task->EndPos + 1;
    // A finished task claims through EndPos, clipped to contentLength_ because the last EndPos
    // equals the length; a finished last task with EndPos 10,000,000 claims 10,000,000 bytes. An
    // unfinished task claims up to DownloadedPos, and nothing while it is still at StartPos.
    int64_t claimed = task->TaskStatus.load() == CTask::kFinished ? std::min(task->EndPos + 1, contentLength_) : pos;
    if (claimed > task->StartPos) claimedEnd = std::max(claimedEnd, claimed);
  }
  // Tasks ending at EndPos 10,000,000 must leave expectedStart at 10,000,001; an empty task list
  // leaves 0 and fails here too.
  if (fits && expectedStart != contentLength_ + 1) fits = false;
  if (fits && claimedEnd > 0) {
    // A local file shorter than what the tasks claim (deleted, truncated, replaced) would
    // leave holes taken for data.
    std::error_code error;
    auto size = std::filesystem::file_size(localPath_, error);
    if (error || static_cast<int64_t>(size) < claimedEnd) fits = false;
  }
  if (!fits) {
    ReportFlowError(vocab::flow::kTaskListOutOfOrder);
    return 3;
  }
  // Only now are the stored lengths trusted and remembered for this process.
  for (const auto& [url, length] : loadedLengths_) download::RememberContentLength(url, length);
  loadedLengths_.clear();
  return 1;
}

// The file counts as present only if it opens for reading.
bool CDownloadTaskManager::taskInfoFileExists() const { return std::ifstream(taskInfoPath_).is_open(); }

// Hands out waiting tasks first in, first out, without looking at notBefore; getReadyTask honours
// it.
CTask* CDownloadTaskManager::getTask() {
  if (waitingTasks_.empty()) return nullptr;
  CTask* task = waitingTasks_.front();
  waitingTasks_.pop_front();
  task->TaskStatus = CTask::kTaken;
  takenTasks_.push_back(task);
  return task;
}

// Tasks whose notBefore is still ahead are skipped in queue order. The erase is followed at once
// by a return, so the invalidated iterator is never used again.
CTask* CDownloadTaskManager::getReadyTask(int64_t nowMs) {
  for (auto it = waitingTasks_.begin(); it != waitingTasks_.end(); ++it) {
    CTask* task = *it;
    if (task->notBefore.load() > nowMs) continue;
    waitingTasks_.erase(it);
    task->TaskStatus = CTask::kTaken;
    takenTasks_.push_back(task);
    return task;
  }
  return nullptr;
}

// The pointer leaves all three lists. Ownership passes to the caller only when allTasks_ held it;
// otherwise an empty pointer comes back, and nothing is deleted through it.
std::unique_ptr<CTask> CDownloadTaskManager::releaseTask(CTask* task) {
  auto drop = [task](auto& list) { list.erase(std::remove(list.begin(), list.end(), task), list.end()); };
  const bool owned = std::find(allTasks_.begin(), allTasks_.end(), task) != allTasks_.end();
  drop(allTasks_);
  drop(takenTasks_);
  drop(waitingTasks_);
  return std::unique_ptr<CTask>(owned ? task : nullptr);
}

// Restarts at byte 0 with DownloadedPos 0, so bytes already fetched are fetched again. The first
// task's RemotePath is kept because it may already be a redirect target.
void CDownloadTaskManager::collapseToOneTask() {
  const std::string remotePath = allTasks_.empty() ? remoteUrl_ : allTasks_.front()->RemotePath;
  clearTasks();
  auto* task = new CTask();
  task->StartPos = 0;
  task->EndPos = contentLength_;
  task->DownloadedPos = 0;
  task->TaskStatus = CTask::kNew;
  task->TaskId = 1;
  task->RemotePath = remotePath;
  task->LocalPath = localPath_;
  task->ContentLength = contentLength_;
  tasksCount_ = 1;
  addTask(task);
}

// Asks only for the bytes the local file does not hold yet: a 10,000,000-byte download with
// 4,000,000 bytes on disk needs 6,000,000 free. A missing local file counts as holding 0, and a
// path without a folder is checked in the current directory.
bool CDownloadTaskManager::hasRoomForFile() {
  uint64_t available = 0;
  std::string folder = std::filesystem::path(localPath_).parent_path().string();
  if (folder.empty()) folder = ".";
  if (!platform::Platform::Current().FreeSpace(folder, &available, nullptr)) return true;
  std::error_code error;
  const auto size = std::filesystem::file_size(localPath_, error);
  const int64_t held = error ? 0 : static_cast<int64_t>(size);
  const int64_t needed = std::max<int64_t>(0, contentLength_ - held);
  if (static_cast<uint64_t>(needed) <= available) return true;
  failure_ = std::to_string(needed) + " bytes needed, " + std::to_string(available) + " free";
  LOG(INFO) << " [Error]: not enough free space for the file: " << failure_;
  return false;
}

void CDownloadTaskManager::addTodoTask(CTask* task) {
  if (task) waitingTasks_.push_back(task);
}

void CDownloadTaskManager::addDoneTask(CTask* task) {
  if (task) takenTasks_.push_back(task);
}

// Finished tasks go straight to takenTasks_, where requeueFailedTasks keeps them and
// allTasksFinished checks them.
void CDownloadTaskManager::addTask(CTask* task) {
  allTasks_.push_back(task);
  if (task->TaskStatus.load() == CTask::kFinished)
    addDoneTask(task);
  else
    addTodoTask(task);
}

// A taken task that is neither finished nor held by a worker goes back to the waiting queue; the
// tasks that stay keep their order.
void CDownloadTaskManager::requeueFailedTasks() {
  std::vector<CTask*> keep;
  for (CTask* task : takenTasks_) {
    int status = task->TaskStatus.load();
    if (status != CTask::kFinished && status != CTask::kTaken)
      waitingTasks_.push_back(task);
    else
      keep.push_back(task);
  }
  takenTasks_.swap(keep);
}

// Tasks are deleted only through allTasks_; the other lists hold the same pointers and are just
// emptied. contentLength_ and downloadTime_ keep their values.
void CDownloadTaskManager::clearTasks() {
  for (CTask* task : allTasks_) delete task;
  allTasks_.clear();
  takenTasks_.clear();
  waitingTasks_.clear();
  tasksCount_ = 0;
}
