#include "download/CDownloadThreadManager.h"

#include <cerrno>
#include <fstream>

#include "core/FuntionImpl.h"
#include "core/Reporter.h"
#include "core/Vocabulary.h"
#include "download/CDownloadThread.h"
#include "log/Log.h"

CDownloadThreadManager::CDownloadThreadManager(std::string localPath) : localPath_(std::move(localPath)) {}

CDownloadThreadManager::~CDownloadThreadManager() {
  // Workers use the file until their threads end.
  stopThreads();
  releaseThreads();
  closeFile();
}

bool CDownloadThreadManager::localFileExists() const { return std::ifstream(localPath_).is_open(); }

std::shared_ptr<platform::PositionalFile> CDownloadThreadManager::openLocalFile(int* error) const {
  // Each write reaches the system at once (no buffer of our own), so a failed write (a
  // full disk) is reported for the block that failed, and every position a task claims is
  // backed by the file even when the process is killed.
  *error = 0;
  return platform::Platform::Current().OpenPositionalFile(localPath_, error);
}

int CDownloadThreadManager::createThreads(int count) {
  int error = 0;
  file_ = openLocalFile(&error);
  if (!file_) {
    LOG(INFO) << "local file is NULL error code = " << error;
    // Windows refuses a file that a running program was started from with a sharing
    // violation; Linux refuses writing to a running executable with ETXTBSY.
    if (error == ETXTBSY) {
      core::FuntionImpl::FindProcessByFullPath(localPath_, true, true);
      file_ = openLocalFile(&error);
    }
  }
  openError_ = error;
  if (!file_) {
    LOG(INFO) << "after kill local file is NULL error code = " << error;
    core::CurrentReporter().AddEvent(telemetry::vocab::category::kOther, telemetry::vocab::action::kOpenFileErrCode,
                                     std::to_string(error).c_str(), false);
    return -1;
  }
  LOG(INFO) << " Create threads and init: " << count;
  for (int i = 0; i < count; ++i) adopt(new CDownloadThread(file_, shared_));
  return static_cast<int>(threads_.size());
}

void CDownloadThreadManager::closeFile() { file_.reset(); }
