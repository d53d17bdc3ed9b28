// InstallFlow: one install of the product, apart from the window that shows it. The main
// window owns one and calls it when the user presses Install or Try again; the flow reaches
// the window only through InstallWindow.
//
// The operations keep the names the window gives them. They are implemented by subject:
//   InstallPreconditions.cpp  BeginInstallTask, AppIsRunning, the free-space and folder rules
//   DownloadFiles.cpp         names and places of the downloaded files, stale files, counter
//   SourceSelection.cpp       checkRemotePath and the link check of older Windows
//   InstallThread.cpp         InstallThreadFunc up to a verified package
//   SetupRun.cpp              running the setup package, the AutoRun exit
//   ProductStart.cpp          getProductExePath, startProduct
//
// Threads: BeginInstallTask and everything before the install thread run on the UI thread;
// InstallThreadFunc runs on its own thread (one per attempt). Values both sides read are
// atomics or guarded here; the configuration is read by the install thread only after the
// abandon flag is raised (see config/DownloadInfoThread.h).
//
// Server fields (`Software_name`, `Software_version`, `Process_name`, URLs) are outside
// input: wherever one becomes part of a file name or a registry key it passes SafeNames.h
// first, so it names one entry in its place and never another place.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "util/TimedThread.h"

namespace config {
class CConfigure;
class AbandonFlag;
class LabelTree;
}  // namespace config

namespace install {

class InstallWindow;
class PackageTransfer;
struct SetupCommandLine;

// What the window took at its initialisation and hands the flow.
struct InstallFlowOptions {
  int languageIndex = 0;
  // The run stamp: local time of window initialisation, "%.4d%.2d%.2d%.2d%.2d%.2d%.3d".
  std::string runStamp;
  // Releases the instance mutex (AutoRun's forced exit); may be empty.
  std::function<void()> releaseInstanceMutex;
  // AutoRun's forced exit waits this long after the finished install before it cleans up and
  // closes; tests shorten it.
  static constexpr int64_t kAutoRunExitPauseMs = 2000;
  int64_t autoRunExitPauseMs = kAutoRunExitPauseMs;
};

// The files of one package.
struct PackageFiles {
  std::string package;   // the package path
  std::string taskInfo;  // package + ".xml"
  std::string md5Side;   // package + ".db"
};

class InstallFlow {
 public:
  // The key (under HKLM) of the request counter is this followed by the product name.
  static constexpr const char* kUninstallKey = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  static constexpr const char* kRequestCounterValue = "RequestTooMuchTimes";

  // The window keeps every referenced object alive for the flow's lifetime. `labels` are the
  // window's hidden configuration labels (the embedded configure/configure.xml).
  InstallFlow(InstallWindow& window, config::CConfigure& configure, config::AbandonFlag& abandon,
              const config::LabelTree& labels, PackageTransfer& transfer, InstallFlowOptions options);
  ~InstallFlow();
  InstallFlow(const InstallFlow&) = delete;
  InstallFlow& operator=(const InstallFlow&) = delete;

  // ---- preconditions (UI thread) -------------------------------------------------------------
  // 0 when the install thread was started, -1 otherwise.
  int BeginInstallTask();
  // True when the install may go on (the product is not running).
  bool AppIsRunning();
  bool prepareInstallEnvironment();
  // 1 enough; -1 the temporary folder's drive is short; -2 the install folder's drive is
  // short. On -1 and -2 *freeBytes holds the free bytes of the short drive.
  int EnoughFreeSpace(int64_t size, uint64_t* freeBytes);
  // Fixed by the first call of the run.
  std::string getInstallFolder();
  static bool isPendingRename(const std::string& folder);
  // The first alternative folder (" 1", " 2", ...) that no pending rename touches.
  static std::string firstFolderWithoutPendingRename(const std::string& folder);
  void moveInstallDrive();

  // ---- the install thread ------------------------------------------------------------------
  void InstallThreadFunc();
  // Waits for the current install thread (the window's shutdown join). True when none runs.
  bool WaitForInstallThread(int64_t timeoutMs);

  // ---- source and download files -----------------------------------------------------------
  std::string checkRemotePath(std::vector<std::string> candidates);
  // On Windows before 10, a "_hpwin.exe" URL that answers 404 gives way to the embedded
  // download URLs. Returns the URL to use.
  std::string checkOlderWindowsLink(const std::string& url);
  // The private folder of executable packages in the temporary folder, made when missing. When
  // the folder of the expected name is not ours to use, a fresh private folder stands in for
  // it for the rest of the run. False when no private folder can be had.
  bool prepareTempDownloadFolder(std::string* path);
  // The same for the download folder: the temporary one for executable packages, else a
  // private folder of the product's name on the desktop.
  int prepareDownloadFolder(std::string* path, std::string* productName);
  std::string getFolderBaseName() const;
  std::string getPackageFileName(bool versionForm) const;
  PackageFiles getPackageFiles();
  // Decides which leftovers of an earlier attempt stay for reuse.
  void checkStaleFiles();
  void clearAppData();
  bool readRequestCounter(std::string* text);
  bool writeRequestCounter(const std::string& text);
  bool incrementRequestCounter();
  bool isForbidCDN();

  // ---- the product -------------------------------------------------------------------------
  std::string getProductExePath();
  void startProduct();

  // ---- state the window reads or sets -------------------------------------------------------
  void setRetry(bool retry) { retry_ = retry; }
  bool retry() const { return retry_; }
  std::string usedUrl() const;
  int verificationDone() const { return verificationDone_; }
  int installDone() const { return installDone_; }
  // True once startProduct started the product's process (not merely tried to).
  bool launched() const { return launched_; }
  int64_t packageSize() const { return packageSize_; }
  // The window's language index: the user may change it until the install thread reads it.
  int languageIndex() const { return languageIndex_; }
  void setLanguageIndex(int index) { languageIndex_ = index; }
  // The download folder prepared at initialisation (the window's log file lives there).
  std::string downloadFolder() const { return downloadFolder_; }
  // The program log of this run: in the download folder, named as the package with the run
  // stamp and ".log".
  std::string getLogFilePath() const;

  // The window's label values the flow uses.
  struct Labels {
    std::string softwareName;       // Software_name: the product name of the install folder
    std::string extraDownloadUrl;   // Extra_download_url: names the files
    std::string downloadUrl;        // Download_url
    int downloaderId = 0;
    int needStart = 0;              // NeedStart_flag
    int admin = 0;                  // admin_flag
    int gifDuration = 0;            // Gif_duration, launch-animation seconds
  };
  const Labels& labels() const { return labels_; }
  // The label text of `name`; empty when missing.
  std::string labelText(const std::string& name) const;
  void setGifDuration(int seconds) { gifDuration_ = seconds; }

 private:
  friend class InstallThreadRun;

  // The steps of InstallThreadFunc (InstallThread.cpp). A step that ends the attempt has
  // told the window and returns false.
  // Asks the server when the configuration is not loaded, else takes the embedded one.
  void loadConfiguration();
  // The download URL the attempt uses.
  bool chooseSource(int64_t threadStartMs, std::string* url);
  // The package's file names; leftovers of earlier attempts kept or cleared.
  PackageFiles prepareFiles();
  // Up to four download attempts: the last result.
  int downloadPackage(const std::string& url, const PackageFiles& files);
  // The download's time and speed reports; returns its milliseconds.
  int64_t reportDownload(int result, const PackageFiles& files, int64_t downloadStartMs);
  // True when the downloaded package is an installer to verify and run.
  bool downloadLeadsToInstall(int result);
  // MD5 and signature checks; true when the package may run.
  bool verifyPackage(const PackageFiles& files, const std::string& url);

  // The install stage after a package that may run (SetupRun.cpp). `downloadEndMs` is the
  // tick at the end of the download (for the total-time line).
  void runSetupPackage(const PackageFiles& files, int64_t downloadEndMs);
  // The package's command line: install folder, language, its private log, the extra switch.
  SetupCommandLine setupCommand(const PackageFiles& files);
  // After the package installed: reports, the product page, the language hand-over, the
  // finish message, then AutoRun's exit or the start button.
  void finishInstall(const PackageFiles& files, int64_t installStartMs, int64_t waits, int64_t downloadEndMs);
  void forceExitAfterInstall(const PackageFiles& files);
  std::string firstOrRetry() const;

  InstallWindow& window_;
  config::CConfigure& configure_;
  config::AbandonFlag& abandon_;
  const config::LabelTree& labelTree_;
  PackageTransfer& transfer_;
  InstallFlowOptions options_;
  Labels labels_;
  std::string downloadFolder_;

  std::atomic<bool> retry_{false};
  std::atomic<int> verificationDone_{0};
  std::atomic<int> installDone_{0};
  std::atomic<bool> launched_{false};
  std::atomic<int64_t> packageSize_{0};
  std::atomic<int> gifDuration_{0};
  std::atomic<int> languageIndex_{0};

  mutable std::mutex mutex_;
  std::string usedUrl_;
  std::string tempDownloadFolder_;  // the private folder the packages go to; empty until made
  std::optional<std::string> installFolder_;
  std::mutex threadMutex_;  // the install-thread slot; never held while the flow runs
  util::TimedThread installThread_;
};

}  // namespace install
