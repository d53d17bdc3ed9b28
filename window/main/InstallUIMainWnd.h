// InstallUIMainWnd: the installer's wizard window and the owner of the whole run. It reads
// the product configuration from its own hidden labels, starts the background request for
// download information, shows the welcome, settings and licence views, starts the install
// flow when the user presses Install, turns the flow's posted messages into progress,
// result views and message boxes, starts the installed product and closes the program.
//
// The behaviour lives in one file per concern:
//   MainWndInit.cpp      construction, initialisation, the thread waits of shutdown
//   MainWndViews.cpp     one function per state of the window: every control of that view
//   MainWndPages.cpp     the click, link, message and timer tables; panel toggles, Browse,
//                        the space texts, the language combo
//   MainWndInstall.cpp   install start, Try again, what the install flow asks of the window
//   MainWndProgress.cpp  the progress bar: download callback, stage messages and timers
//   MainWndResults.cpp   result messages, the failure view's advice link, starting the product
//   MainWndClosing.cpp   the close request and the closing sequence
//   MainWndCompanions.cpp the other windows and parts it drives: message boxes, the
//                        carousel, the launch window, the texts of the current language
//
// Threads: everything runs on the UI thread except the calls the install flow makes from its
// own thread (PostCustomMessage, DownloadProgress, StartDownloadTimer, ClickStartApp,
// InstallPathText, LanguageText, PostClose) and the telemetry facts (ProductVersion,
// LanguageIndex). Those never touch a control: they post to the UI thread through the
// host's queue, which runs work in the order it was posted, so a progress update posted
// before a message is shown before that message is handled. The two stage flags the
// progress timers read are atomics of the install flow, so a flag written before a timer
// tick is seen by that tick.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "install/InstallWindow.h"
#include "telemetry/FunnelWindow.h"
#include "ui/toolkit/Window.h"
#include "util/TimedThread.h"

namespace config {
class CConfigure;
class AbandonFlag;
class LabelTree;
}  // namespace config

namespace install {
class InstallFlow;
class PackageTransfer;
}  // namespace install

namespace language {
class WindowLanguage;
}  // namespace language

namespace wnd {
class Carousel;
}  // namespace wnd

namespace ui {
class Button;
class CheckBox;
class Combo;
class Control;
class Edit;
class Option;
class Progress;
class TabLayout;
}  // namespace ui

namespace window {

class InstallUIMainWnd : public ui::Window, public install::InstallWindow, public telemetry::FunnelWindow {
 public:
  static constexpr const char* kLayoutFile = "InstallMainWnd.xml";
  static constexpr const char* kTitle = "Brindle";
  // The product name of the default install path and of Browse.
  static constexpr const char* kProductName = "Brindle";
  // Control names this window chooses itself (the layout uses the same).
  static constexpr const char* kPathEditName = "install_file_path_edit";
  static constexpr const char* kCarouselAreaName = "image_play";

  static constexpr int kWidth = 650;
  static constexpr int kCollapsedHeight = 360;
  static constexpr int kExpandedHeight = 560;

  // Timers (toolkit ids).
  static constexpr int kTimerDownload = 1000;
  static constexpr int kTimerChecking = 1920;
  static constexpr int kTimerInstalling = 1921;
  static constexpr int kTimerAutoInstall = 666;
  static constexpr int kTimerAutoRetry = 888;

  struct Options {
    // The download engine the install flow uses; null: the real one.
    install::PackageTransfer* transfer = nullptr;
    // Releases the program's instance mutex (AutoRun's forced exit after an install).
    std::function<void()> releaseInstanceMutex;
  };

  // `windowClassName` as the entry prepared it ("QZ_UI_Frame_" and the Downloader_id text).
  explicit InstallUIMainWnd(std::string windowClassName = "");
  InstallUIMainWnd(std::string windowClassName, Options options);
  ~InstallUIMainWnd() override;

  // The prepared class name, or "QZ_UI_Frame" when it is empty.
  std::string GetWindowClassName() const;
  // Creates the window from kLayoutFile with GetWindowClassName() on the current host and
  // initialises it (InitWindow). False when there is no host or the layout cannot be built.
  bool CreateMainWindow(const std::string& title = kTitle);
  // After the message loop: waits up to 600000 ms for each of the window's threads (the
  // download-information thread, then the most recent install thread).
  void WaitForAllThreadExit();

  // ---- install::InstallWindow ----------------------------------------------------------
  void PostCustomMessage(int message, int64_t wParam) override;
  std::string InstallPathText() override;
  void SetInstallPathText(const std::string& text) override;
  void ShowRunningPage() override;
  int ShowMessageBox(int kind) override;
  void DownloadProgress(int64_t downloaded, int64_t total) override;
  void StartDownloadTimer() override;
  void ClickStartApp() override;
  bool RunLaunchWindow(const std::string& quotedProductPath, int seconds) override;
  std::string LanguageText(const std::string& page, const std::string& key) override;
  void PostClose() override;

  // ---- telemetry::FunnelWindow (any thread) ----------------------------------------------
  std::string ProductVersion() const override;
  int LanguageIndex() const override { return languageIndex_; }

  // ---- state, for the program and for tests ----------------------------------------------
  // Waits for the download-information thread alone; true when it has ended.
  bool WaitForDownloadInfoThread(int64_t timeoutMs);
  enum class CloseMode { kAsk, kQuiet };
  CloseMode closeMode() const { return closeMode_; }
  bool retry() const;
  bool productStarted() const;
  // The close step the window would report if it closed now ("close01" ... "close07").
  std::string CurrentCloseStep() const;
  const std::string& runStamp() const { return runStamp_; }
  const std::string& logFilePath() const { return logFilePath_; }
  const std::string& defaultInstallPath() const { return defaultInstallPath_; }
  std::string adviceUrl() const;
  install::InstallFlow* flow() { return flow_.get(); }
  config::CConfigure* configure() { return configure_.get(); }
  // The message box running now (null when none): tests click its buttons.
  ui::Window* ActiveMessageBox() const { return activeBox_; }

 protected:
  // ---- ui::Window hooks --------------------------------------------------------------------
  void InitWindow() override;
  void Notify(ui::Notification& notification) override;
  bool HandleCustomMessage(uint32_t message, int64_t wparam, int64_t lparam) override;
  void OnTimer(int id) override;
  void OnClose(int code) override;

 private:
  struct Tables;
  struct CloseStepInfo {
    const char* label;  // "close01" ... "close07"
    const char* state;  // the funnel's core function of the stage being left
  };

  // MainWndInit.cpp
  void FindControls();
  void ReadConfigurationLabels();
  void SetUpLogging();
  void StartDownloadInfoThread();
  void LogStartFacts();
  void RecordLaunch();
  void RecordMachineOnce();

  // MainWndViews.cpp: one function per state; each sets every control of its view.
  void ShowWelcomeView();
  void ShowPanelView(int setLayoutPage);
  void ShowInstallingView();
  void ShowFailedView();
  void ShowFinishedView();
  void ShowResultView(bool failed);
  void ResizeKeepingTopLeft(int height);
  void SetFailureControlsVisible(bool visible);
  void StopProgressTimers();

  // MainWndPages.cpp
  void OnClick(ui::Control* sender);
  void OnLink(ui::Control* sender);
  void OnCloseButton();
  void OnMinimiseButton();
  void OnLicenceCheckBox();
  void OnSettingsToggle();
  void OnLicenceToggle();
  void TogglePanel(bool* openedByThis, int page);
  void OnBrowse();
  void OnLanguageSelected();
  void RefreshSpaceTexts(const std::string& folder);
  void SetPathEditText(const std::string& text);

  // MainWndInstall.cpp
  void OnInstallButton();
  void OnStartAppButton();
  void OnTryAgain();
  void RecordStartTimeOnce();

  // MainWndProgress.cpp
  void SetProgress(int value);
  void ApplyDownloadProgress();
  void OnCheckingStarted(int64_t);
  void OnInstallStarted(int64_t);
  void OnCheckingTimer();
  void OnInstallingTimer();
  void OnDownloadTimer() {}

  // MainWndResults.cpp
  void OnClearDownload(int64_t);
  void OnDownloadFailed(int64_t code);
  void OnAppDownloaded(int64_t);
  void OnInstallTimedOut(int64_t);
  void OnInstallFinished(int64_t);
  void OnSignatureFailed(int64_t);
  void OnNoEnoughSpace(int64_t);
  void OnAdviceLink();
  void StartProductFromFinishPage();
  void OnAutoInstallTimer();
  void OnAutoRetryTimer();

  // MainWndClosing.cpp
  void RequestClose();
  CloseStepInfo CloseStep() const;

  // MainWndCompanions.cpp
  void StartCarousel();
  void StopCarousel();
  bool RunLaunchWindowModal(const std::string& quotedProductPath, int seconds);
  void ApplyInitialLanguage();
  void ApplyLanguage(int index);

  std::string FirstOrRetry() const;

  // ---- controls (found once by InitWindow) ----------------------------------------------------
  ui::Button* closeBtn_ = nullptr;
  ui::Button* minBtn_ = nullptr;
  ui::TabLayout* mainTab_ = nullptr;
  ui::Edit* pathEdit_ = nullptr;
  ui::Progress* progress_ = nullptr;
  ui::Control* installLabel_ = nullptr;
  ui::Control* spaceNeed_ = nullptr;
  ui::Control* spaceFree_ = nullptr;
  ui::Button* installSetting_ = nullptr;
  ui::Control* licenseLink_ = nullptr;
  ui::CheckBox* licenseCheckBox_ = nullptr;
  ui::CheckBox* agreeImprovementCheckBox_ = nullptr;
  ui::TabLayout* setLayout_ = nullptr;
  ui::TabLayout* pageLayout_ = nullptr;
  ui::Button* installBtn_ = nullptr;
  ui::Control* licenseText_ = nullptr;
  ui::Control* licenseTextLayout_ = nullptr;
  ui::Combo* languageCombo_ = nullptr;
  ui::Control* selectLanguageText_ = nullptr;
  ui::Control* installPathText_ = nullptr;
  ui::Button* browserBtn_ = nullptr;
  ui::Control* carouselArea_ = nullptr;
  ui::Control* backgroundLayout_ = nullptr;
  ui::Control* textFailRetry_ = nullptr;
  ui::Control* textFailAdvice_ = nullptr;
  ui::Control* imgWarning_ = nullptr;
  ui::Button* startApp_ = nullptr;
  ui::Control* textStartShortcut_ = nullptr;

  // ---- run state -----------------------------------------------------------------------------
  std::string windowClassName_;
  Options options_;
  std::atomic<int> languageIndex_{0};
  CloseMode closeMode_ = CloseMode::kAsk;
  // Whether the lower panel was opened by the settings button or by the licence link.
  bool settingsPanelOpen_ = false;
  bool licencePanelOpen_ = false;
  // Set when the finish page's start began; the product is started once.
  bool productStarting_ = false;
  int64_t initTickMs_ = 0;
  std::string runStamp_;
  std::string defaultInstallPath_;
  std::string logFilePath_;
  ui::Window* activeBox_ = nullptr;

  // Configuration labels read at initialisation.
  int downloaderId_ = 0, siteId_ = 0, languageId_ = 0;
  int gifDuration_ = 0, needStartFlag_ = 0, adminFlag_ = 0;
  std::string softwareName_, extraDownloadUrl_;

  // The install path text as the UI thread last set or saw it: the install flow may ask for
  // it from its own thread, which must never read the control.
  mutable std::mutex pathMutex_;
  std::string pathText_;

  // Download progress written by the download thread, shown by the UI thread.
  std::atomic<int64_t> packageSize_{0};
  std::atomic<int64_t> lastDownloaded_{0};
  std::atomic<int64_t> lastTotal_{0};
  std::atomic<bool> progressPosted_{false};

  // ---- owned parts -------------------------------------------------------------------------
  std::unique_ptr<config::CConfigure> configure_;
  std::unique_ptr<config::AbandonFlag> abandon_;
  std::unique_ptr<config::LabelTree> labels_;
  std::unique_ptr<language::WindowLanguage> language_;
  // The picture area's frames, its dots and its 7 s advance (timers 2000 and 2001 carry their
  // own handlers).
  std::unique_ptr<wnd::Carousel> carousel_;
  std::unique_ptr<install::PackageTransfer> ownTransfer_;
  std::unique_ptr<install::InstallFlow> flow_;
  util::TimedThread downloadInfoThread_;
  bool registeredWithTelemetry_ = false;
};

}  // namespace window
