/*
 * Helpers shared by the flow tests. Md5Hex hashes bytes with OpenSSL. ScriptedTransfer replaces
 * the network: each download call pops its next scripted result and writes `content` only on 1,
 * while the MD5 check hashes the local file for real and leaves a sidecar. MakeFlow merges labels
 * over defaults, turns them into XML through LabelsXml, and builds the window and a flow on the
 * scripted transfer. LoadServerConfig must follow MakeFlow, because it reads *labels_ and then
 * overwrites the configuration as a server answer would.
 */
#include "install/tests/FlowFixture.h"

#include <openssl/evp.h>

#include <fstream>

#include "testsupport/Sandbox.h"
#include "util/Strings.h"

namespace install::testing {

std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  // For MD5, EVP_Digest sets size to 16, so the result is 32 lowercase hex characters.
  return util::HexLower(digest, size);
}

int ScriptedTransfer::SuperDownloadFile(const std::string& url, const std::string& localPath, std::string& cdnSummary,
                                        const ProgressCallback& progress) {
  downloadedUrls.push_back(url);
  // An empty script counts as 1, the one result that writes the file.
  int result = 1;
  if (!results.empty()) {
    result = results.front();
    results.pop_front();
  }
  if (result == 1) {
    testsupport::WriteFile(localPath, content);
    // Progress is reported once, as complete: done and total are both the content size.
    if (progress) progress(static_cast<int64_t>(content.size()), static_cast<int64_t>(content.size()));
  }
  return result;
}

bool ScriptedTransfer::checkMD5(const std::string& path, const std::string& expectedA, const std::string& expectedB,
                                const std::string& version) {
  const std::string md5 = fileMd5(path);
  testsupport::WriteFile(path + ".db", version + "###" + md5);
  return md5 == expectedA || md5 == expectedB;
}

std::string ScriptedTransfer::fileMd5(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file yields an empty digest rather than an error.
  if (!in) return "";
  return Md5Hex(std::string(std::istreambuf_iterator<char>(in), {}));
}

int ScriptedTransfer::ProbeStatus(const std::string& url, long* status) {
  probedUrls.push_back(url);
  *status = probeStatus;
  return 0;
}

std::string LabelsXml(const std::map<std::string, std::string>& labels) {
  std::string xml = "<VerticalLayout><VerticalLayout name=\"Product_config\">";
  for (const auto& [name, text] : labels) {
    std::string escaped = text;
    // '&' is escaped first, so the entities added by the later replacements are not escaped again.
    // For example a"b becomes a&quot;b. Label names are inserted as they are.
    util::ReplaceAll(escaped, "&", "&amp;");
    util::ReplaceAll(escaped, "\"", "&quot;");
    util::ReplaceAll(escaped, "<", "&lt;");
    xml += "<Label name=\"" + name + "\" text=\"" + escaped + "\"/>";
  }
  return xml + "</VerticalLayout></VerticalLayout>";
}

void FlowFixture::MakeFlow(const std::map<std::string, std::string>& labels, const std::string& installPath) {
  std::map<std::string, std::string> all = {
      {"Downloader_id", "683"},
      {"Software_name", "Brindle"},
      {"Software_version", "1.0.0.0"},
      {"Process_name", "Brindle.exe"},
      {"Download_url", "https://downloads.example.com/brindle/Brindle_setup.exe"},
      {"Extra_download_url", "https://downloads.example.com/brindle/Brindle_setup.exe"},
      {"InstallTimeout", "5"},
      {"NeedStart_flag", "0"},
      {"admin_flag", "1"},
      {"Gif_duration", "0"},
  };
  // Given labels replace defaults of the same name: {"InstallTimeout","1"} replaces "5".
  for (const auto& [name, text] : labels) all[name] = text;
  labels_ = config::XmlLabelTree::FromXml(LabelsXml(all));
  ASSERT_TRUE(labels_);
  window_ = std::make_unique<HeadlessInstallWindow>(
      installPath.empty() ? testsupport::MakeTempDir("programs") : installPath);
  InstallFlowOptions options;
  options.runStamp = "20260102030405006";
  flow_ = std::make_unique<InstallFlow>(*window_, configure_, abandon_, *labels_, transfer_, options);
  window_->SetFlow(flow_.get());
}

void FlowFixture::LoadServerConfig(const std::string& url, const std::string& version, const std::string& md5) {
  // The labels are loaded first, then the fields a server answer supplies are overwritten.
  // candidateUrls holds only `url`.
  configure_.loadFromLabels(*labels_, true);
  configure_.loadSource = 1;
  configure_.Software_version = version;
  configure_.Md5 = md5;
  configure_.Download_url = url;
  configure_.Extra_download_url = url;
  configure_.candidateUrls = {url};
}

}  // namespace install::testing
