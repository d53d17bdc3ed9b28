// The installer's main window (InstallUIMainWnd) as the entry drives it.
#pragma once

#include <memory>

#include "app/ProgramEntry.h"

namespace window {
class InstallUIMainWnd;
}

namespace app {

class InstallerWindow : public MainWindow {
 public:
  InstallerWindow();
  ~InstallerWindow() override;
  bool Open(const LaunchContext& context) override;
  void WaitForAllThreadExit() override;

 private:
  // Outlives the message loop: its threads report to it until the waits have returned.
  std::unique_ptr<window::InstallUIMainWnd> window_;
};

// The notice of message box kind 13 (a 64-bit system is needed), shown before any window.
void ShowUnsupportedSystemNotice(int languageIndex);

}  // namespace app
