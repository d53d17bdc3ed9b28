#include "download/CDownloadThread.h"

#include "core/Log.h"
#include "download/CTask.h"

CDownloadThread::CDownloadThread(platform::NamedMutex* fileMutex, std::FILE* file,
                                 std::shared_ptr<download::DownloadShared> shared)
    : CThread(fileMutex), file_(file), shared_(std::move(shared)) {
  tool_ = std::make_unique<CLibcurlTool>();
  if (!tool_->hasHandle()) LOG(INFO) << "  m_pCurl init error !!!";
}

CDownloadThread::~CDownloadThread() = default;

void CDownloadThread::run() {
  CTask* task = currentTask();
  if (task->isComplete()) {
    task->TaskStatus.store(CTask::kFinished);
    return;
  }
  // A segment whose position sits on EndPos without the end byte written asks for that byte.
  const int64_t first = task->DownloadedPos.load();
  CURLcode code = tool_->httpDownloadContent(task->RemotePath, first, task->EndPos, this);
  if (code == CURLE_OK && task->isComplete()) {
    task->TaskStatus.store(CTask::kFinished);
  } else {
    const std::string why = !answer_.refusal.empty() ? answer_.refusal
                            : code != CURLE_OK      ? tool_->describe(code)
                                                    : "the answer ended early";
    shared_->noteFailure("bytes " + std::to_string(first) + "-" + std::to_string(task->EndPos) + ": " + why);
    task->RequestTimes.fetch_add(1);
    task->TaskStatus.store(CTask::kFailed);
  }
}
