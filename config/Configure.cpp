/*
 * Holds the configuration of one product install and fills it from one of two sources:
 * loadFromLabels reads the labels of an embedded file, and parseDownloadInfoXml reads a server
 * answer stored beforehand through setAnswerXml. Every method here except the constructor and the
 * two helpers run under the lock takes mutex_, so other threads read whole values while a load
 * runs. loadFromLabels starts from resetLocked, whereas parseDownloadInfoXml overwrites only the
 * fields its answer names. loadState and loadSource record whether and where the data came from,
 * and printContent logs them with every field.
 */
#include "config/Configure.h"

#include <tinyxml2.h>

#include <functional>
#include <map>

#include "config/ConfigKeys.h"
#include "config/LabelTree.h"
#include "config/TextRules.h"
#include "config/UrlRules.h"
#include "core/Reporter.h"
#include "log/Log.h"
#include "util/Strings.h"

namespace config {

namespace {
// Used when the labels give an InstallTimeout that reads as 0.
constexpr int kDefaultInstallTimeoutSeconds = 242;

// An element without text reads as an empty string; any text passes through ValidUtf8 first.
std::string ElementText(const tinyxml2::XMLElement* element) {
  const char* text = element->GetText();
  return text ? ValidUtf8(text) : std::string();
}
}  // namespace

CConfigure::CConfigure(int downloaderId, int languageId, int siteId)
    : Downloader_id(downloaderId), Site_id(siteId), Language_id(languageId) {}

void CConfigure::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  resetLocked();
}

// Both callers hold mutex_; Downloader_id, Site_id, Language_id and a few others are left as they
// are, so loadFromLabels sets those itself.
void CConfigure::resetLocked() {
  loadState = kNotLoaded;
  loadSource = kFromNothing;
  Filesize = 0;
  Software_id = 0;
  for (std::string* text : {&Software_name, &Software_version, &Download_url, &Md5, &Process_name, &Install_url,
                            &Banner_url, &Licensefile_url})
    text->clear();
  candidateUrls.clear();
}

// Appends without clearing, main URL before extra URL, skipping any that IsUsableDownloadUrl
// refuses.
void CConfigure::appendCandidateUrls() {
  for (const std::string* url : {&Download_url, &Extra_download_url})
    if (IsUsableDownloadUrl(*url)) candidateUrls.push_back(*url);
}

// With `complete` false the fields are filled but loadState stays kNotLoaded, loadSource
// kFromNothing and candidateUrls empty; it returns 1 either way.
int CConfigure::loadFromLabels(const LabelTree& labels, bool complete) {
  std::lock_guard<std::mutex> lock(mutex_);
  resetLocked();
  // A missing label reads as empty text: the embedded file defines every key read here.
  auto text = [&](const std::string& name) { return ValidUtf8(labels.FindLabelText(name).value_or("")); };
  Downloader_id = LeadingInt(text("Downloader_id"));
  Software_id = LeadingInt(text("Software_id"));
  Site_id = LeadingInt(text("Site_id"));
  Language_id = LeadingInt(text("Language_id"));
  Software_name = text("Software_name");
  Software_version = text("Software_version");
  // The label's name is itself a setting, so which label is read depends on kProcessNameKey in the
  // settings, not on a fixed name.
  Process_name = text(core::Settings::Get(kProcessNameKey));
  Install_url = text("Install_url");
  Download_url = text("Download_url");
  Extra_download_url = text("Extra_download_url");
  Banner_url = text("Banner_url");
  Licensefile_url = text(core::Settings::Get(kLicenseFileKey));
  Md5 = text("Md5");
  Filesize = util::ParseLeadingInt(text("Filesize"));
  Md5_extra = text("Md5_extra");
  InstallTimeout = LeadingInt(text("InstallTimeout"));
  Cnet_download_url = text("Cnet_download_url");

  // A zero timeout becomes 242 seconds.
  if (InstallTimeout == 0) InstallTimeout = kDefaultInstallTimeoutSeconds;
  // Cleared on every label load, since only a server answer sets it.
  Downloader_config = 0;
  if (complete) {
    loadState = kLoaded;
    loadSource = kFromEmbeddedFile;
    appendCandidateUrls();  // the list was emptied by the reset above
  }
  return 1;
}

int CConfigure::parseDownloadInfoXml() {
  std::lock_guard<std::mutex> lock(mutex_);
  tinyxml2::XMLDocument document;
  const tinyxml2::XMLElement* root = nullptr;
  // An empty answer or one that fails to parse leaves root null; otherwise the document's first
  // element is the root.
  if (!answerXml_.empty() && document.Parse(answerXml_.data(), answerXml_.size()) == tinyxml2::XML_SUCCESS)
    root = document.FirstChildElement();
  // Failure resets only loadState; the fields already held keep their values.
  if (!root) {
    loadState = kNotLoaded;
    return 0;
  }

  // The field changes only when StrictInt accepts the text, so a malformed number keeps the value
  // already held.
  auto intField = [](int* field) {
    return [field](const tinyxml2::XMLElement* e) {
      if (auto value = StrictInt(ElementText(e))) *field = *value;
    };
  };
  // A text handler always overwrites its field, even with empty text; the URL fields and the
  // process name are stored with line breaks removed.
  auto textField = [](std::string* field, bool stripLineBreaks) {
    return [field, stripLineBreaks](const tinyxml2::XMLElement* e) {
      *field = stripLineBreaks ? WithoutLineBreaks(ElementText(e)) : ElementText(e);
    };
  };
  // Language_id and InstallTimeout belong to the build and are never taken from an answer.
  const std::map<std::string, std::function<void(const tinyxml2::XMLElement*)>> handlers = {
      {"Downloader_id", intField(&Downloader_id)},
      {"Software_id", intField(&Software_id)},
      {"Site_id", intField(&Site_id)},
      {"Downloader_config",
       [this](const tinyxml2::XMLElement* e) {
         // The value also goes to the current reporter, so later reports carry it.
         if (auto value = StrictInt(ElementText(e))) {
           Downloader_config = *value;
           core::CurrentReporter().SetDownloaderConfig(*value);
         }
       }},
      {"Filesize",
       [this](const tinyxml2::XMLElement* e) {
         if (auto value = StrictInt64(ElementText(e))) Filesize = *value;
       }},
      {"Software_name",
       [this](const tinyxml2::XMLElement* e) {
         // The name becomes part of file names and keys downstream; a longer one than a
         // Windows file name allows is refused whole rather than cut into another name.
         std::string name = ElementText(e);
         size_t units = util::Utf16Length(name);
         if (units > kMaxSoftwareNameUnits) {
           LOG(INFO) << " Software_name of the answer refused: " << units << " UTF-16 units, kept \""
                     << Software_name << "\"";
           return;
         }
         Software_name = std::move(name);
       }},
      {"Software_version", textField(&Software_version, false)},
      {"Install_url", textField(&Install_url, false)},
      {"Download_url", textField(&Download_url, true)},
      {"Banner_url", textField(&Banner_url, false)},
      {"Md5", textField(&Md5, false)},
      {"Extra_download_url", textField(&Extra_download_url, true)},
      {"Cnet_download_url", textField(&Cnet_download_url, false)},
      {"Md5_extra", textField(&Md5_extra, false)},
      {core::Settings::Get(kProcessNameKey), textField(&Process_name, true)},
      {core::Settings::Get(kLicenseFileKey), textField(&Licensefile_url, false)},
  };
  // Children are applied in document order: names without a handler are ignored and a repeated
  // element runs its handler again, so the last one wins.
  for (const auto* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    auto handler = handlers.find(child->Name());
    if (handler != handlers.end()) handler->second(child);
  }
  // Any parsed root counts as loaded, even one with no matching children.
  loadState = kLoaded;
  loadSource = kFromServer;
  // Adds this answer's usable URLs after whatever candidateUrls already holds.
  appendCandidateUrls();
  return 1;
}

// Logs each field on its own line after a line naming the source; it always returns 1.
int CConfigure::printContent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  LOG(INFO) << (loadSource == kFromEmbeddedFile ? " Configure Load From File! "
                : loadSource == kFromServer     ? " Configure Load From XML! "
                                                : " Configure Load From Nothing! ");
  LOG(INFO) << " [File ContentLength]: " << Filesize;
  LOG(INFO) << " [Downloader Id]: " << Downloader_id;
  LOG(INFO) << " [SoftWare Id]: " << Software_id;
  LOG(INFO) << " [Site Id]: " << Site_id;
  LOG(INFO) << " [Language Id]: " << Language_id;
  LOG(INFO) << " [Software Name]: " << Software_name;
  LOG(INFO) << " [Software Version]: " << Software_version;
  LOG(INFO) << " [Remote Path]: " << Download_url;
  LOG(INFO) << " [MD5 String]: " << Md5;
  LOG(INFO) << " [Process Name]: " << Process_name;
  LOG(INFO) << " [Install Url]: " << Install_url;
  LOG(INFO) << " [Banner Url]: " << Banner_url;
  LOG(INFO) << " [Licensefile Url]: " << Licensefile_url;
  LOG(INFO) << " [Extra Download Url]: " << Extra_download_url;
  LOG(INFO) << " [Cnet Download Url]: " << Cnet_download_url;
  LOG(INFO) << " [MD5 Extra String]: " << Md5_extra;
  LOG(INFO) << " [Downloader config]: " << Downloader_config;
  return 1;
}

// The accessors copy under the lock, so a caller never sees a string while another thread is
// replacing it.
std::string CConfigure::getRequestUrl() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requestUrl_;
}

std::string CConfigure::softwareVersion() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Software_version;
}

void CConfigure::setRequestUrl(std::string url) {
  std::lock_guard<std::mutex> lock(mutex_);
  requestUrl_ = std::move(url);
}

// parseDownloadInfoXml reads only this stored answer, so the answer must be set before parsing.
void CConfigure::setAnswerXml(std::string xml) {
  std::lock_guard<std::mutex> lock(mutex_);
  answerXml_ = std::move(xml);
}

std::string CConfigure::answerXml() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answerXml_;
}

}  // namespace config
