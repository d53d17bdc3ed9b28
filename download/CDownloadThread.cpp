/*
 * Runs one fetch of a worker's current task. The worker's own libcurl tool requests the bytes from
 * DownloadedPos to EndPos with the shared cancel flag, and the task then ends finished or failed.
 * A failure is noted in the shared state and sets a randomized back-off, drawn from a generator
 * seeded with the worker's address and the tick count so that workers differ.
 */
#include "download/CDownloadThread.h"

#include <algorithm>
#include <thread>

#include "download/CTask.h"
#include "log/Log.h"
#include "platform/Platform.h"

CDownloadThread::CDownloadThread(std::shared_ptr<platform::PositionalFile> file,
                                 std::shared_ptr<download::DownloadShared> shared)
    : file_(std::move(file)),
      shared_(std::move(shared)),
      random_(static_cast<unsigned>(std::hash<const void*>()(this) ^
                                    static_cast<size_t>(platform::Platform::Current().TickCountMs()))) {
  tool_ = std::make_unique<CLibcurlTool>();
  if (!tool_->hasHandle()) LOG(INFO) << "  m_pCurl init error !!!";
}

CDownloadThread::~CDownloadThread() = default;

void CDownloadThread::run() {
  CTask* task = currentTask();
  // A task already complete is finished without any request.
  if (task->isComplete()) {
    task->TaskStatus.store(CTask::kFinished);
    return;
  }
  // A segment whose position sits on EndPos without the end byte written asks for that byte.
  const int64_t first = task->DownloadedPos.load();
  CURLcode code = tool_->httpDownloadContent(task->RemotePath, first, task->EndPos, this, &shared_->cancel);
  if (code == CURLE_OK && task->isComplete()) {
    task->consecutiveFailures = 0;
    task->TaskStatus.store(CTask::kFinished);
  } else {
    // The head's refusal text comes first, then libcurl's error; a transfer that ended without
    // error but left the task incomplete counts as ended early.
    const std::string why = !answer_.refusal.empty() ? answer_.refusal
                            : code != CURLE_OK      ? tool_->describe(code)
                                                    : "the answer ended early";
    shared_->noteFailure("bytes " + std::to_string(first) + "-" + std::to_string(task->EndPos) + ": " + why);
    backOff(task, task->DownloadedPos.load() > first);
    task->RequestTimes.fetch_add(1);
    task->TaskStatus.store(CTask::kFailed);
  }
}

void CDownloadThread::backOff(CTask* task, bool moved) {
  // Progress starts the count afresh: a connection that breaks now and then is not a server
  // that refuses.
  task->consecutiveFailures = moved ? 1 : task->consecutiveFailures + 1;
  // The shift is capped at 16 so the left shift stays small. A third straight failure waits 250 <<
  // 2 = 1000 ms, drawn between 500 and 1000; from the sixth on, the wait stays at 8000 ms.
  const int shift = std::min(task->consecutiveFailures - 1, 16);
  const int64_t wait = std::min(kRetryCapMs, kRetryBaseMs << shift);
  std::uniform_int_distribution<int64_t> jitter(wait / 2, wait);
  task->notBefore.store(platform::Platform::Current().TickCountMs() + jitter(random_));
}
