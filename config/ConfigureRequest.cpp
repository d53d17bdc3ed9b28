// CConfigure::getDownloadInfoXml: one GET to the configuration server.
#include <curl/curl.h>

#include "config/ConfigKeys.h"
#include "config/Configure.h"
#include "config/DownloadInfoRequest.h"
#include "config/DownloadInfoTransfer.h"
#include "core/Log.h"
#include "core/Reporter.h"
#include "platform/Platform.h"
#include "telemetry/Vocabulary.h"

namespace config {

namespace {

// The OS as the request needs it: whether it is a Windows version below 10 (which gets the
// older package type), and its name and version number for the log line.
struct OsDescription {
  bool olderWindows = false;
  std::string name;
  std::string versionNumber;
};

OsDescription DescribeOs() {
  platform::OsFacts facts = platform::Platform::Current().GetOsFacts();
  OsDescription os;
  os.name = facts.name;
  if (!facts.windows) {
    os.versionNumber = "10";  // never selects the older-Windows branch
    return os;
  }
  os.olderWindows = facts.major < 10;
  os.versionNumber = std::to_string(facts.major) + "." + std::to_string(facts.minor);
  return os;
}

}  // namespace

int CConfigure::getDownloadInfoXml(bool synchronous) {
  namespace vocab = telemetry::vocab;
  platform::Platform& platform = platform::Platform::Current();
  const int64_t startMs = platform.TickCountMs();
  const OsDescription os = DescribeOs();

  int downloaderId, languageId, siteId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    downloaderId = Downloader_id;
    languageId = Language_id;
    siteId = Site_id;
  }
  DownloadInfoRequest request =
      FormDownloadInfoRequest(languageId, downloaderId, siteId, core::Settings::TestEnv(), os.olderWindows);
  setRequestUrl(request.url);

  std::string body;
  int result = CURLE_URL_MALFORMAT;
  if (!request.url.empty())
    result = FetchDownloadInfo(request.url, core::Settings::GetInt(kConfigRequestTimeoutMs), &body);

  core::Reporter& reporter = core::CurrentReporter();
  if (result == CURLE_COULDNT_RESOLVE_HOST)
    reporter.AddEvent(vocab::category::kOther, vocab::action::kFlowError, vocab::flow::kConfigHostUnresolved, false);
  if (result == CURLE_OPERATION_TIMEDOUT)
    reporter.AddEvent(vocab::category::kOther, vocab::action::kFlowError, vocab::flow::kConfigRequestTimedOut, false);
  LOG(INFO) << " GetCbsInfo New interface(" << request.tag << "): " << result << ", " << body.size() << ", "
            << os.name << ", " << os.versionNumber;
  const int64_t seconds = (platform.TickCountMs() - startMs) / 1000;
  reporter.AddEvent(vocab::category::kOther, synchronous ? vocab::action::kSyncGetCbsTime : vocab::action::kAsyncGetCbsTime,
                    std::to_string(seconds).c_str(), false);

  std::string element;
  if (CutDownloaderElement(body, &element)) setAnswerXml(std::move(element));
  return 1;
}

}  // namespace config
