// libFuzzer target: a server body goes through the same steps as a real answer (cut out the
// `Downloader` element, parse it into a configuration) and the configuration's promises are
// checked afterwards.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/Configure.h"
#include "config/DownloadInfoRequest.h"
#include "config/TextRules.h"
#include "config/UrlRules.h"
#include "log/Log.h"
#include "util/Strings.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsValidUtf8(const std::string& text) { return config::ValidUtf8(text) == text; }

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Enabled, "false");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  config::CConfigure configure(683, 1033, 622);
  configure.Extra_download_url = "https://dl.example.com/shipped.exe";  // a CDN URL: never a candidate
  // Half the inputs are taken as the whole body, half as an answer stored directly, so the
  // parser also meets text the cut would have rejected.
  std::string answer;
  if (size % 2 == 0) {
    if (!config::CutDownloaderElement(input, &answer)) return 0;
    Require(answer.rfind("<Downloader>", 0) == 0);
    Require(util::EndsWith(answer, "</Downloader>"));
  } else {
    answer = input;
  }
  configure.setAnswerXml(answer);
  const int result = configure.parseDownloadInfoXml();

  Require(result == 0 || result == 1);
  Require(configure.loadState == (result == 1 ? 2 : 1));
  Require(configure.loadSource == (result == 1 ? 1 : 0));
  Require(configure.Language_id == 1033 && configure.InstallTimeout == 240);
  for (const std::string* text :
       {&configure.Software_name, &configure.Software_version, &configure.Download_url, &configure.Md5,
        &configure.Process_name, &configure.Install_url, &configure.Banner_url, &configure.Licensefile_url,
        &configure.Extra_download_url, &configure.Md5_extra, &configure.Cnet_download_url})
    Require(IsValidUtf8(*text));
  Require(util::Utf16Length(configure.Software_name) <= config::CConfigure::kMaxSoftwareNameUnits);
  Require(!HasLineBreak(configure.Download_url) && !HasLineBreak(configure.Extra_download_url) &&
          !HasLineBreak(configure.Process_name));
  Require(configure.candidateUrls.size() <= 2);
  for (const std::string& url : configure.candidateUrls) Require(config::IsUsableDownloadUrl(url));
  if (result == 1) configure.printContent();
  return 0;
}
