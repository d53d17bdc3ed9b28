// The window's wiring as data (which sender, message or timer reaches which member), the
// toggles of the lower panel, Browse, the space texts and the language combo.
#include <algorithm>
#include <cstring>

#include "install/InstallFlow.h"
#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "language/WindowLanguage.h"
#include "log/Log.h"
#include "platform/Platform.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/CheckBox.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Edit.h"
#include "ui/toolkit/Host.h"
#include "ui/toolkit/TabLayout.h"
#include "util/Strings.h"
#include "window/carousel/Carousel.h"
#include "window/main/InstallUIMainWnd.h"

namespace window {

namespace {
// Page indices of setLayout_: the licence text and the settings panel share the lower area and are
// told apart by these.
constexpr int kLicencePage = 0, kSettingsPage = 1;
}  // namespace

// Dispatch tables: Notify, HandleCustomMessage and OnTimer look up the sender name, message id or
// timer id here and call the member found, so wiring a new control means adding a row rather than
// a branch.
struct InstallUIMainWnd::Tables {
  using Handler = void (InstallUIMainWnd::*)();
  using MessageHandler = void (InstallUIMainWnd::*)(int64_t wParam);
  struct ByName {
    const char* sender;
    Handler handler;
  };
  struct ByMessage {
    int message;
    MessageHandler handler;
  };
  struct ByTimer {
    int id;
    Handler handler;
  };

  // Two names can share one handler, so the close and minimise buttons of both pages act alike.
  static constexpr ByName kClicks[] = {
      {"closebtn", &InstallUIMainWnd::OnCloseButton},
      {"install_closebtn", &InstallUIMainWnd::OnCloseButton},
      {"minbtn", &InstallUIMainWnd::OnMinimiseButton},
      {"install_minbtn", &InstallUIMainWnd::OnMinimiseButton},
      {"install_btn", &InstallUIMainWnd::OnInstallButton},
      {"browser_btn", &InstallUIMainWnd::OnBrowse},
      {"license_checkbox", &InstallUIMainWnd::OnLicenceCheckBox},
      {"start_app", &InstallUIMainWnd::OnStartAppButton},
      {"install_setting", &InstallUIMainWnd::OnSettingsToggle},
  };
  static constexpr ByName kLinks[] = {
      {"license_link", &InstallUIMainWnd::OnLicenceToggle},
      {"text_fail_advice", &InstallUIMainWnd::OnAdviceLink},
  };
  // Both the timed-out and the install-failed messages reach OnInstallTimedOut, so both show the
  // same failure view and box.
  static constexpr ByMessage kMessages[] = {
      {install::kMsgClearDownload, &InstallUIMainWnd::OnClearDownload},
      {install::kMsgDownloadFailed, &InstallUIMainWnd::OnDownloadFailed},
      {install::kMsgAppDownloaded, &InstallUIMainWnd::OnAppDownloaded},
      {install::kMsgCheckingStarted, &InstallUIMainWnd::OnCheckingStarted},
      {install::kMsgInstallStarted, &InstallUIMainWnd::OnInstallStarted},
      {install::kMsgInstallTimedOut, &InstallUIMainWnd::OnInstallTimedOut},
      {install::kMsgInstallFinished, &InstallUIMainWnd::OnInstallFinished},
      {install::kMsgSignatureFailed, &InstallUIMainWnd::OnSignatureFailed},
      {install::kMsgNoEnoughSpace, &InstallUIMainWnd::OnNoEnoughSpace},
      {install::kMsgInstallFailed, &InstallUIMainWnd::OnInstallTimedOut},
  };
  static constexpr ByTimer kTimers[] = {
      {kTimerDownload, &InstallUIMainWnd::OnDownloadTimer},
      {kTimerChecking, &InstallUIMainWnd::OnCheckingTimer},
      {kTimerInstalling, &InstallUIMainWnd::OnInstallingTimer},
      {kTimerAutoInstall, &InstallUIMainWnd::OnAutoInstallTimer},
      {kTimerAutoRetry, &InstallUIMainWnd::OnAutoRetryTimer},
  };

  template <class Table>
  static Handler ByNameIn(const Table& table, const ui::Control* sender) {
    // A null sender or an unlisted name yields nullptr, which the caller treats as nothing to do;
    // the first matching row wins.
    if (!sender) return nullptr;
    for (const ByName& entry : table)
      if (sender->Name() == entry.sender) return entry.handler;
    return nullptr;
  }
};

// ---- notifications ------------------------------------------------------------------------

void InstallUIMainWnd::Notify(ui::Notification& notification) {
  const std::string& type = notification.type;
  if (type == "click") {
    if (Tables::Handler handler = Tables::ByNameIn(Tables::kClicks, notification.sender)) (this->*handler)();
  } else if (type == "link") {
    if (Tables::Handler handler = Tables::ByNameIn(Tables::kLinks, notification.sender)) (this->*handler)();
  } else if (type == "selectchanged") {
    // Every selectchanged notification goes to the carousel, whatever its sender.
    carousel_->DotSelected(notification.sender);
  } else if (type == "itemselect") {
    if (notification.sender == languageCombo_) OnLanguageSelected();
  } else if (type == "textchanged") {
    if (notification.sender == pathEdit_) {
      // The copy is kept under pathMutex_ so InstallPathText can return it to a thread other than
      // the UI thread without reading the edit.
      std::lock_guard<std::mutex> lock(pathMutex_);
      pathText_ = pathEdit_->GetText();
    }
  }
  // "headerclick", "itemactivate", "tabselect": nothing.
}

bool InstallUIMainWnd::HandleCustomMessage(uint32_t message, int64_t wparam, int64_t) {
  for (const Tables::ByMessage& entry : Tables::kMessages) {
    if (static_cast<int64_t>(message) == entry.message) {
      (this->*entry.handler)(wparam);
      // Only the first matching row runs; a message with no row is passed over.
      break;
    }
  }
  // Left unhandled, so the toolkit's default processing still runs.
  return false;
}

void InstallUIMainWnd::OnTimer(int id) {
  for (const Tables::ByTimer& entry : Tables::kTimers) {
    if (id == entry.id) {
      (this->*entry.handler)();
      // Timer ids with no row are ignored.
      return;
    }
  }
}

// ---- buttons and toggles ------------------------------------------------------------------

void InstallUIMainWnd::OnCloseButton() { RequestClose(); }

void InstallUIMainWnd::OnMinimiseButton() { Minimise(); }

// Example: the box is checked when clicked, GetCheck returns true and the button is disabled,
// matching the box about to become unchecked.
void InstallUIMainWnd::OnLicenceCheckBox() {
  // The click arrives before the box changes: the button takes the box's state to come.
  installBtn_->SetEnabled(!licenseCheckBox_->GetCheck());
}

// The settings button and the licence link each open the panel on their page, or close it
// when it already shows their page; each remembers whether it opened the panel.
void InstallUIMainWnd::TogglePanel(bool* openedByThis, int page) {
  // Example: Settings with the panel closed shows page 1 and sets its flag; the licence link then
  // shows page 0; Settings again finds its flag set and page 0 showing, so it shows page 1;
  // Settings once more finds page 1 showing and closes the panel, where ShowWelcomeView clears
  // both flags.
  if (!*openedByThis) {
    ShowPanelView(page);
    *openedByThis = true;
  } else if (setLayout_->GetCurSel() == page) {
    ShowWelcomeView();
  } else {
    ShowPanelView(page);
  }
}

void InstallUIMainWnd::OnSettingsToggle() { TogglePanel(&settingsPanelOpen_, kSettingsPage); }

void InstallUIMainWnd::OnLicenceToggle() { TogglePanel(&licencePanelOpen_, kLicencePage); }

// ---- the install path ---------------------------------------------------------------------

void InstallUIMainWnd::SetPathEditText(const std::string& text) {
  if (pathEdit_) pathEdit_->SetText(text);
  std::lock_guard<std::mutex> lock(pathMutex_);
  pathText_ = text;
}

void InstallUIMainWnd::OnBrowse() {
  std::string folder;
  const std::string title = installPathText_ ? installPathText_->GetText() : "";
  // A false return means no folder came back, and the path stays as it was.
  if (!GetHost()->ChooseFolder(this, title, pathEdit_ ? pathEdit_->GetText() : "", &folder)) return;
  // Space figures are read for the folder as chosen, before the product name is added to it.
  RefreshSpaceTexts(folder);
  // The product name is added only when it appears nowhere in the path: "/opt" and "/opt/" both
  // become "/opt/" followed by the name, and an empty result becomes "/" and the name.
  if (folder.find(kProductName) == std::string::npos) {
    if (folder.empty() || folder.back() != '/') folder += "/";
    folder += kProductName;
  }
  SetPathEditText(folder);
}

void InstallUIMainWnd::RefreshSpaceTexts(const std::string& folder) {
  uint64_t available = 0, totalFree = 0;
  // The free-space text is updated only when the query succeeds, in units of 1024^3 bytes, so
  // 5368709120 bytes reads as 5.0; the required-space text is shown either way.
  if (platform::Platform::Current().FreeSpace(folder, &available, &totalFree))
    language_->ShowFreeSpace(static_cast<float>(static_cast<double>(totalFree) / (1024.0 * 1024.0 * 1024.0)));
  language_->ShowRequiredSpace();
}

// ---- languages ----------------------------------------------------------------------------

void InstallUIMainWnd::OnLanguageSelected() { ApplyLanguage(languageCombo_->GetCurSel()); }

}  // namespace window
