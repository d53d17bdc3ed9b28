#include "download/CDownloadThread.h"

#include "core/Log.h"
#include "download/CTask.h"

CDownloadThread::CDownloadThread(platform::NamedMutex* fileMutex, std::FILE* file) : CThread(fileMutex), file_(file) {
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
  CURLcode code = tool_->httpDownloadContent(task->RemotePath, task->DownloadedPos.load(), task->EndPos, this);
  if (code == CURLE_OK && task->isComplete()) {
    task->TaskStatus.store(CTask::kFinished);
  } else {
    task->RequestTimes.fetch_add(1);
    task->TaskStatus.store(CTask::kFailed);
  }
}
