// The download engine behind PackageTransfer: CDownLoadImpl for the download and the MD5
// check, CLibcurlTool's head probe for the link check.
#pragma once

#include "install/PackageTransfer.h"

namespace install {

class EngineTransfer : public PackageTransfer {
 public:
  int SuperDownloadFile(const std::string& url, const std::string& localPath, std::string& cdnSummary,
                        const ProgressCallback& progress) override;
  bool checkMD5(const std::string& path, const std::string& expectedA, const std::string& expectedB,
                const std::string& version) override;
  std::string fileMd5(const std::string& path) override;
  int ProbeStatus(const std::string& url, long* status) override;
};

}  // namespace install
