// A flow on a headless window with a configuration set by hand and a scripted transfer.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/Configure.h"
#include "config/DownloadInfoThread.h"
#include "config/XmlLabelTree.h"
#include "core/testing/LogCapture.h"
#include "core/testing/RecordingReporter.h"
#include "install/HeadlessInstallWindow.h"
#include "install/InstallFlow.h"
#include "install/PackageTransfer.h"

namespace install::testing {

std::string Md5Hex(const std::string& bytes);

// Downloads by writing `content` to the local path; results are taken from `results` in
// turn (1 when it runs dry). The MD5 check is the real rule over the local file.
class ScriptedTransfer : public PackageTransfer {
 public:
  std::string content = "package bytes";
  std::deque<int> results;
  long probeStatus = 200;
  std::vector<std::string> downloadedUrls, probedUrls;

  int SuperDownloadFile(const std::string& url, const std::string& localPath, std::string& cdnSummary,
                        const ProgressCallback& progress) override;
  bool checkMD5(const std::string& path, const std::string& expectedA, const std::string& expectedB,
                const std::string& version) override;
  std::string fileMd5(const std::string& path) override;
  int ProbeStatus(const std::string& url, long* status) override;
};

// The labels of an embedded configuration, as XML.
std::string LabelsXml(const std::map<std::string, std::string>& labels);

class FlowFixture : public ::testing::Test {
 protected:
  // Builds the flow; `labels` are merged over a small default set.
  void MakeFlow(const std::map<std::string, std::string>& labels = {}, const std::string& installPath = "");
  // The configuration as a server answer would leave it.
  void LoadServerConfig(const std::string& url, const std::string& version = "2.0.0.1", const std::string& md5 = "");

  core::testing::RecordingReporter reporter_;
  core::testing::LogCapture log_;
  config::CConfigure configure_{683, 1033, 622};
  config::AbandonFlag abandon_;
  std::unique_ptr<config::XmlLabelTree> labels_;
  ScriptedTransfer transfer_;
  std::unique_ptr<HeadlessInstallWindow> window_;
  std::unique_ptr<InstallFlow> flow_;
};

}  // namespace install::testing
