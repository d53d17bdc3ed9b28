/*
 * Adapts InstallUIMainWnd to the entry's MainWindow interface. Open builds the window from the
 * launch context's class name and its mutex-release callback, then centres and shows it.
 * WaitForAllThreadExit passes the post-loop wait on to that window. The unsupported-system notice
 * is a message box with no parent window.
 */
#include "app/InstallerWindow.h"

#include "window/main/InstallUIMainWnd.h"
#include "window/message/MessageBoxWnd.h"

namespace app {

InstallerWindow::InstallerWindow() = default;
InstallerWindow::~InstallerWindow() = default;

bool InstallerWindow::Open(const LaunchContext& context) {
  window::InstallUIMainWnd::Options options;
  options.releaseInstanceMutex = context.releaseInstanceMutex;
  window_ = std::make_unique<window::InstallUIMainWnd>(context.windowClassName, options);
  // A failed creation leaves window_ set, so the later thread wait still reaches that object.
  if (!window_->CreateMainWindow(window::InstallUIMainWnd::kTitle)) return false;
  window_->CenterWindow();
  window_->ShowWindow(true);
  return true;
}

void InstallerWindow::WaitForAllThreadExit() {
  if (window_) window_->WaitForAllThreadExit();
}

void ShowUnsupportedSystemNotice(int languageIndex) {
  wnd::MessageBoxWnd::Show(nullptr, wnd::EnumMsgType::NotSupportSystem, languageIndex);
}

}  // namespace app
