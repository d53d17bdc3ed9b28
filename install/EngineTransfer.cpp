/*
 * Maps PackageTransfer's calls onto the download engine. Each download or probe builds its own
 * CDownLoadImpl or CLibcurlTool, so nothing carries between calls. The MD5 checks go straight to
 * static CDownLoadImpl members.
 */
#include "install/EngineTransfer.h"

#include "download/CDownLoadImpl.h"
#include "download/CLibcurlTool.h"

namespace install {

// The progress callback is set before the download starts, so every progress update reaches it.
int EngineTransfer::SuperDownloadFile(const std::string& url, const std::string& localPath, std::string& cdnSummary,
                                      const ProgressCallback& progress) {
  CDownLoadImpl session;
  session.setProgressCallback(progress);
  return session.SuperDownloadFile(url, localPath, cdnSummary);
}

bool EngineTransfer::checkMD5(const std::string& path, const std::string& expectedA, const std::string& expectedB,
                              const std::string& version) {
  return CDownLoadImpl::checkMD5(path, expectedA, expectedB, version);
}

std::string EngineTransfer::fileMd5(const std::string& path) { return CDownLoadImpl::fileMd5(path); }

// *status is set from the answer whatever the code is, so callers should look at the returned
// CURLcode first.
int EngineTransfer::ProbeStatus(const std::string& url, long* status) {
  CLibcurlTool tool;
  ProbeAnswer answer;
  CURLcode code = tool.httpGet(url, answer);
  *status = answer.status;
  return code;
}

}  // namespace install
