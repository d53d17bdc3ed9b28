// The log upload: the program's log file, copied and packed into a ZIP archive, posted as a
// multipart form to the log-upload service while the window closes. The archive and the copy
// are deleted only after the service answered 200; otherwise both stay for inspection.
#pragma once

#include <string>

namespace telemetry::report {

constexpr const char* kLogUploadProductId = "RUDezoduda2900";

// Collects "<folder>/<logFileName>" (folder: the package's work folder under the temporary
// folder, see the package URL) and uploads it. 0 when an archive was made, -1 when not.
// An empty close label is sent as the catalogue "default".
int CollectAndUploadLogs(const std::string& logFileName, const std::string& closeLabel,
                         const std::string& extraFilePath, const std::string& packageUrl);

// 0 on HTTP 200; -3 transfer error or any other status; -2 no transfer handle; -1 archive
// path of four characters or fewer. An empty upload name becomes "NoName_<time><ext>".
// The transfer is limited by the LogUploadTimeoutMs setting: the window waits for it.
int UploadLogArchive(const std::string& archivePath, const std::string& uploadName, const std::string& productId,
                     const std::string& version, const std::string& catalogue);

// The upload name for a log file name: the text before its last "_", "_", the local time
// stamp and ".zip"; "" when the name has no "_".
std::string UploadNameFor(const std::string& logFileName, const std::string& stamp);
// The folder the log file is collected from (ends with "/").
std::string CollectionFolder(const std::string& tempFolder, const std::string& packageUrl);
// Local time as "%.4d%.2d%.2d%.2d%.2d%.2d%.3d".
std::string LocalTimeStamp();

}  // namespace telemetry::report
