// The program's entry: start-up (archive, start-up facts, the single-window and
// single-instance rules, the event queue's launch facts, the refusal of 32-bit systems),
// the main window and its message loop, and the shutdown that waits for every thread.
//
// The entry returns 0 on every path. What it creates is supplied by ProgramParts, so tests
// run the same steps with their own archive, host and window; main.cpp supplies the real
// ones.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/StartupFacts.h"

namespace resources {
class SkinArchive;
}
namespace ui {
class Host;
}

namespace app {

class InstanceMutex;

// What the entry hands the main window.
struct LaunchContext {
  // "QZ_UI_Frame_" and the Downloader_id text; empty when that text is empty (the window
  // then names its class "QZ_UI_Frame").
  std::string windowClassName;
  config::StartupFacts facts;
  // The install flow's AutoRun exit releases the instance mutex through this (any thread).
  std::function<void()> releaseInstanceMutex;
};

// The main window as the entry drives it.
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  // Creates the window (650 x 360, centred, titled "Brindle") and shows it. False when it
  // cannot be built; the entry then goes straight to the shutdown.
  virtual bool Open(const LaunchContext& context) = 0;
  // After the message loop: waits for the window's background threads.
  virtual void WaitForAllThreadExit() = 0;
};

struct ProgramParts {
  // The skin archive of the program; null when none could be read (empty facts, no windows).
  const resources::SkinArchive* archive = nullptr;
  // The host the windows run on; null when there is none to run on (ProgramHost.h).
  std::function<std::unique_ptr<ui::Host>()> createHost;
  // The unsupported-system notice (message box kind 13) in the language of `languageIndex`;
  // returns when it is closed.
  std::function<void(int languageIndex)> showUnsupportedSystemNotice;
  std::function<std::unique_ptr<MainWindow>()> createMainWindow;
};

// Returns 0.
int ProgramMain(const ProgramParts& parts);

// "QZ_UI_Frame_" followed by the text; empty for an empty text.
std::string WindowClassNameFor(const std::string& downloaderIdText);
// "ZEP_Downloader_%d".
std::string InstanceMutexName(int downloaderId);
// Downloaders 277 and 278 are kits.
bool IsKitDownloader(int downloaderId);

}  // namespace app
