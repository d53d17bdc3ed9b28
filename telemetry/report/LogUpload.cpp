/*
 * Collects the installer's log and uploads it. The log is copied from the per-package folder under
 * the temporary folder, the copy and an optional extra file are zipped, and the archive is posted
 * as a multipart form to the log upload service. CollectAndUploadLogs runs these steps in order;
 * the archive and the copy are removed only after an upload that ended with status 200.
 */
#include "telemetry/report/LogUpload.h"

#include <curl/curl.h>
#include <zip.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "core/LaunchRules.h"
#include "core/Settings.h"
#include "http/Transfer.h"
#include "platform/Platform.h"
#include "platform/PrivateFiles.h"
#include "telemetry/TelemetrySettings.h"
#include "util/Strings.h"

namespace fs = std::filesystem;

namespace telemetry::report {

namespace {

// libzip writes no file for an archive without entries; the service still gets a valid,
// empty ZIP (only the end-of-central-directory record) when the log could not be copied.
bool WriteEmptyZip(const std::string& path) {
  static const char kEmpty[22] = {'P', 'K', 5, 6};
  return platform::WritePrivateFile(path, std::string(kEmpty, sizeof kEmpty));
}

// The copy sits beside the log, which may be the shared temporary folder: it is written as a
// private file, never through a link planted under its name.
void CopyLog(const std::string& logPath, const std::string& copyPath) {
  std::ifstream in(logPath, std::ios::binary);
  // An absent or unreadable log leaves no copy, and the archive then gets no entry for it.
  if (!in) return;
  platform::WritePrivateFile(copyPath, std::string(std::istreambuf_iterator<char>(in), {}));
}

bool AddFile(zip_t* archive, const std::string& path, const std::string& entryName) {
  zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
  if (!source) return false;
  zip_int64_t index = zip_file_add(archive, entryName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  // libzip takes the source only when the add succeeds, so on failure it must be freed here.
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  // The result is ignored: the entry stays in the archive even if deflate cannot be set.
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  return true;
}

// Creates the archive with the copy (under the log's name) and the extra file. False when
// the archive cannot be created.
bool WriteArchive(const std::string& archivePath, const std::string& copyPath, const std::string& entryName,
                  const std::string& extraFilePath) {
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  int entries = 0;
  std::error_code ignored;
  if (fs::is_regular_file(copyPath, ignored) && AddFile(archive, copyPath, entryName)) ++entries;
  if (!extraFilePath.empty() && fs::is_regular_file(extraFilePath, ignored) &&
      AddFile(archive, extraFilePath, fs::path(extraFilePath).filename().string()))
    ++entries;
  // zip_close is the call that writes the archive; when it fails, zip_discard still frees the
  // handle.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return false;
  }
  // With no entries libzip writes no file, so the empty archive is written by hand instead.
  return entries > 0 || WriteEmptyZip(archivePath);
}

}  // namespace

std::string LocalTimeStamp() {
  const platform::LocalTime now = platform::Platform::Current().LocalNow();
  const std::tm& t = now.fields;
  // Seventeen digits: year, month, day, hour, minute and second, then milliseconds padded to
  // three.
  return util::Format("%.4d%.2d%.2d%.2d%.2d%.2d%.3d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec, now.millisecond);
}

std::string UploadNameFor(const std::string& logFileName, const std::string& stamp) {
  size_t underscore = logFileName.rfind('_');
  if (underscore == std::string::npos) return "";
  // "setup_1.log" becomes "setup_" plus the stamp plus ".zip"; a name without an underscore gives
  // "", which UploadLogArchive replaces with a "NoName_" name.
  return logFileName.substr(0, underscore) + "_" + stamp + ".zip";
}

std::string CollectionFolder(const std::string& tempFolder, const std::string& packageUrl) {
  const std::string base = core::DownloadBaseName(packageUrl);
  // A package base "pkg" gives "<temp>/pkg/"; an empty base leaves the temporary folder itself.
  return base.empty() ? tempFolder + "/" : tempFolder + "/" + base + "/";
}

int CollectAndUploadLogs(const std::string& logFileName, const std::string& closeLabel,
                         const std::string& extraFilePath, const std::string& packageUrl) {
  const std::string folder = CollectionFolder(platform::Platform::Current().TempFolder(), packageUrl);
  const std::string logPath = folder + logFileName;
  const std::string copyPath = logPath + "_copy.log";
  CopyLog(logPath, copyPath);

  const std::string archivePath = folder + LocalTimeStamp() + ".zip";
  if (!WriteArchive(archivePath, copyPath, logFileName, extraFilePath)) return -1;
  std::error_code ignored;
  if (!fs::exists(archivePath, ignored)) return -1;

  // This stamp is taken again, so it can differ from the one in the local archive name.
  const std::string uploadName = UploadNameFor(logFileName, LocalTimeStamp());
  const int rc = UploadLogArchive(archivePath, uploadName, kLogUploadProductId, BRINDLE_TOOLS_VERSION,
                                  closeLabel.empty() ? "default" : closeLabel);
  if (rc == 0) {
    fs::remove(archivePath, ignored);
    fs::remove(copyPath, ignored);
  }
  // Returns 0 whenever the archive exists, whatever the upload result; a failed upload leaves the
  // archive and the copy on disk.
  return 0;
}

int UploadLogArchive(const std::string& archivePath, const std::string& uploadName, const std::string& productId,
                     const std::string& version, const std::string& catalogue) {
  // Paths of four characters or fewer are refused with -1 before any transfer is made.
  if (archivePath.size() <= 4) return -1;
  http::Transfer transfer;
  CURL* curl = transfer.handle();
  if (!curl) {
    std::cerr << "Failed to initialize cURL";
    return -2;
  }
  std::string name = uploadName;
  if (name.empty()) {
    size_t dot = archivePath.rfind('.');
    // Without an upload name, the archive's extension is kept, e.g. "a.zip" gives "NoName_" plus
    // the stamp plus ".zip", and ".tmp" is used when there is no dot.
    name = "NoName_" + LocalTimeStamp() + (dot == std::string::npos ? std::string(".tmp") : archivePath.substr(dot));
  }

  curl_mime* form = curl_mime_init(curl);
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, "file");
  curl_mime_filedata(part, archivePath.c_str());
  curl_mime_filename(part, name.c_str());
  part = curl_mime_addpart(form);
  curl_mime_name(part, "product_id");
  curl_mime_data(part, productId.c_str(), CURL_ZERO_TERMINATED);
  part = curl_mime_addpart(form);
  curl_mime_name(part, "version");
  curl_mime_data(part, version.c_str(), CURL_ZERO_TERMINATED);
  // The catalogue part is left out entirely when it is empty.
  if (!catalogue.empty()) {
    part = curl_mime_addpart(form);
    curl_mime_name(part, "catalogue");
    curl_mime_data(part, catalogue.c_str(), CURL_ZERO_TERMINATED);
  }
  curl_slist* headers = curl_slist_append(nullptr, "content-type:multipart/form-data");
  headers = curl_slist_append(headers, "Accept:*/*");

  std::string answer;
  const std::string url = core::Settings::Get(settings::kLogUploadUrl) + "/v1/productLogUpload";
  http::Limits limits;
  // The window stays open until the upload ends: bound it.
  limits.timeLimitMs = core::Settings::GetInt(settings::kLogUploadTimeoutMs);
  limits.maxRedirects = -1;
  CURLcode rc = transfer.Begin(url, limits);
  transfer.ReceiveText(&answer);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
  if (rc == CURLE_OK) rc = transfer.Perform();
  const long status = transfer.status();
  std::cout << "Response from server:\n" << answer << std::endl;
  // The handle lives until transfer is destroyed at scope end, after form and headers are freed,
  // so it is cleared of both first.
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_mime_free(form);
  curl_slist_free_all(headers);
  if (rc != CURLE_OK) return -3;
  // Both a transfer error and any status other than 200 give -3.
  return status == 200 ? 0 : -3;
}

}  // namespace telemetry::report
