// CConfigure::getDownloadInfoXml: one GET to the configuration server.
#include <curl/curl.h>

#include "config/ConfigKeys.h"
#include "config/Configure.h"
#include "config/DownloadInfoRequest.h"
#include "core/OsInfo.h"
#include "core/Reporter.h"
#include "core/Vocabulary.h"
#include "http/Transfer.h"
#include "log/Log.h"
#include "platform/Platform.h"

namespace config {

int CConfigure::getDownloadInfoXml(bool synchronous) {
  namespace vocab = telemetry::vocab;
  platform::Platform& platform = platform::Platform::Current();
  const int64_t startMs = platform.TickCountMs();
  float osVersion = 0;
  const std::string osName = core::GetOsVersionName(&osVersion);

  int downloaderId, languageId, siteId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    downloaderId = Downloader_id;
    languageId = Language_id;
    siteId = Site_id;
  }
  DownloadInfoRequest request =
      FormDownloadInfoRequest(languageId, downloaderId, siteId, core::Settings::TestEnv(), osVersion < 10.0f);
  setRequestUrl(request.url);

  std::string body;
  CURLcode result = CURLE_URL_MALFORMAT;
  if (!request.url.empty()) {
    http::Transfer transfer;  // a fresh handle for this request, released with it
    http::Limits limits;
    limits.timeLimitMs = core::Settings::GetInt(kConfigRequestTimeoutMs);
    result = transfer.Begin(request.url, limits);
    // The answer is capped: a server that streams without end fails the request at the cap.
    transfer.ReceiveText(&body);
    if (result == CURLE_OK) result = transfer.Perform();
  }

  core::Reporter& reporter = core::CurrentReporter();
  if (result == CURLE_COULDNT_RESOLVE_HOST)
    reporter.AddEvent(vocab::category::kOther, vocab::action::kFlowError, vocab::flow::kConfigHostUnresolved, false);
  if (result == CURLE_OPERATION_TIMEDOUT)
    reporter.AddEvent(vocab::category::kOther, vocab::action::kFlowError, vocab::flow::kConfigRequestTimedOut, false);
  LOG(INFO) << " GetCbsInfo New interface(" << request.tag << "): " << result << ", " << body.size() << ", "
            << osName << ", " << osVersion;
  const int64_t seconds = (platform.TickCountMs() - startMs) / 1000;
  reporter.AddEvent(vocab::category::kOther, synchronous ? vocab::action::kSyncGetCbsTime : vocab::action::kAsyncGetCbsTime,
                    std::to_string(seconds).c_str(), false);

  std::string element;
  if (CutDownloaderElement(body, &element)) setAnswerXml(std::move(element));
  return 1;
}

}  // namespace config
