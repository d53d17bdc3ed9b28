// What the install flow needs from the main window, and nothing more. The flow runs partly on
// the UI thread (the preconditions) and partly on the install thread; the window decides how
// calls that arrive on the install thread reach its controls (posted to the UI thread or not),
// keeping their order.
#pragma once

#include <cstdint>
#include <string>

namespace install {

// Custom window messages the flow posts (WM_USER + 1919 ... WM_USER + 1927). lParam is 0.
enum CustomMessage : int {
  kMsgClearDownload = 2943,    // delete the package and its task-info file
  kMsgDownloadFailed = 2944,   // wParam: download result, or 14 when no URL was usable
  kMsgAppDownloaded = 2945,    // an app package (not an installer) is downloaded
  kMsgCheckingStarted = 2946,  // the package is downloaded; MD5 and signature checks run
  kMsgInstallStarted = 2947,   // the setup package runs
  kMsgInstallTimedOut = 2948,  // the setup package outlived its time limit
  kMsgInstallFinished = 2949,  // installed; the product may be started
  kMsgSignatureFailed = 2950,  // the package failed its signature check
  kMsgNoEnoughSpace = 2951,
  // WM_USER + 1928: the setup package ended with an exit code other than 0 (wParam), after
  // flow error DL032. The window treats it as a failed attempt, as it does 2948: the failure
  // view with Try again, and the box of kind InstallRunTimeOut, whose text ("the installation
  // file may be corrupt or missing, please install it again") fits this failure too.
  kMsgInstallFailed = 2952,
};

// wParam of 2944 when no download URL was usable.
constexpr int64_t kNoUsableUrl = 14;

// Kinds of the window's message boxes (the values of EnumMsgType).
enum MessageBoxKind : int {
  kBoxCancel = 2,
  kBoxAppExist = 3,
  kBoxPathError = 4,
  kBoxInstallRunTimeOut = 6,
  kBoxMd5Fail = 7,
  kBoxUrlFail = 8,
  kBoxInternetFail = 9,
  kBoxInternetTimeout = 10,
  kBoxNoEnoughSpace = 11,
};

class InstallWindow {
 public:
  virtual ~InstallWindow() = default;

  // Queues a custom message for the UI thread; never blocks.
  virtual void PostCustomMessage(int message, int64_t wParam) = 0;

  // The text of the install-path field, and rewriting it (the drive move).
  virtual std::string InstallPathText() = 0;
  virtual void SetInstallPathText(const std::string& text) = 0;

  // The running page: resized to 650 x 360 and centred, progress 0, failure controls hidden,
  // `start_app` captioned, the running background and the carousel started; the main and
  // page layouts switched to their running pages and the close button enabled.
  virtual void ShowRunningPage() = 0;

  // A modal message box of `kind`; 1 for the first button, 2 for the second or a close.
  virtual int ShowMessageBox(int kind) = 0;

  // Download progress from the download session's thread (bar 0 to 80 and the package size).
  virtual void DownloadProgress(int64_t downloaded, int64_t total) = 0;
  // Timer 1000 while the download runs (only when the carousel has more than one frame).
  virtual void StartDownloadTimer() = 0;

  // Acts as if the user clicked `start_app` (the finished page starts the product).
  virtual void ClickStartApp() = 0;

  // The launch window (animation of `seconds`) that starts the product itself; the main
  // window hides first. Returns when the launch window is done: true when it started the
  // product's process, false when that failed (it has reported DL019 then).
  virtual bool RunLaunchWindow(const std::string& quotedProductPath, int seconds) = 0;

  // The text of `key` on `page` of the current language file; empty when missing.
  virtual std::string LanguageText(const std::string& page, const std::string& key) = 0;

  // Posts the close request with result 0 (the window's closing sequence ends the program).
  virtual void PostClose() = 0;
};

}  // namespace install
