// CConfigure: the product configuration of one run. The main window owns the one instance;
// the download-information thread and the install thread use it too.
//
// It is filled from one of three sources: the configuration server's `Downloader` answer
// (getDownloadInfoXml + parseDownloadInfoXml), the window's hidden configuration labels
// (loadFromLabels, i.e. the embedded configure/configure.xml), or nothing (as constructed).
// loadState is 2 exactly when one of the two full loads succeeded since the last reset;
// loadSource tells which (1 server answer, 2 embedded file).
//
// Every text taken from the server answer stays plain text here: valid UTF-8, never turned
// into a path, a command or a registry key by this class. Users of the fields must treat
// them as outside input.
//
// Concurrency: the public fields have no lock of their own. The loads, the request's
// bookkeeping (request URL, answer XML) and the dump are serialised on an internal mutex, so
// a background request and the install thread's own request may overlap safely; readers of
// the fields must not race a load (see DownloadInfoThread.h for how the window ensures it).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace config {

class LabelTree;

class CConfigure {
 public:
  // The longest product name taken from an answer, in UTF-16 units (a Windows file name).
  static constexpr size_t kMaxSoftwareNameUnits = 259;

  CConfigure(int downloaderId, int languageId, int siteId);

  // Asks the configuration server (see ConfigureRequest.cpp); returns 1 in every case.
  int getDownloadInfoXml(bool synchronous);
  // Fills the fields from the stored answer XML: 1 on success; 0 (and loadState 1) when there
  // is no answer, it is not XML or it holds no element.
  int parseDownloadInfoXml();
  // Fills the fields from the labels of `labels`; with `complete` the load counts as a full
  // load (loadState 2, loadSource 2) and builds the candidate URLs. Returns 1.
  int loadFromLabels(const LabelTree& labels, bool complete);
  // Writes the configuration dump to the log, one line per item. Returns 1.
  int printContent() const;
  std::string getRequestUrl() const;
  // Software_version read under the loads' lock: for threads that may run beside a load
  // (telemetry asks for it from any reporting thread).
  std::string softwareVersion() const;
  void reset();

  // Answer XML as the request stored it; the request and tests set it.
  void setAnswerXml(std::string xml);
  std::string answerXml() const;

  // loadState: whether a full load succeeded since the last reset.
  static constexpr int kNotLoaded = 1;
  static constexpr int kLoaded = 2;
  // loadSource: which full load filled the fields.
  static constexpr int kFromNothing = 0;
  static constexpr int kFromServer = 1;
  static constexpr int kFromEmbeddedFile = 2;

  int loadState = kNotLoaded;
  int loadSource = kFromNothing;
  int64_t Filesize = 0;
  int Downloader_id;
  int Software_id = 0;
  int Site_id;
  int Language_id;
  int Downloader_config = 0;
  int InstallTimeout = 240;
  std::string Software_name;
  std::string Software_version;
  std::string Download_url;
  std::string Md5;
  std::string Process_name;
  std::string Install_url;
  std::string Banner_url;
  std::string Licensefile_url;
  std::string Extra_download_url;
  std::vector<std::string> candidateUrls;
  std::string Md5_extra;
  std::string Cnet_download_url;

 private:
  void resetLocked();
  void appendCandidateUrls();
  void setRequestUrl(std::string url);

  mutable std::mutex mutex_;
  std::string requestUrl_;  // the last download-information request URL
  std::string answerXml_;   // the `Downloader` element cut out of the last answer; empty: none
};

}  // namespace config
