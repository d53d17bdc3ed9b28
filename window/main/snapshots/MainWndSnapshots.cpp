// Pictures of the main window in each of its states, for the documentation:
//   brindle_main_window_snapshots <output folder>
// writes <language>_<state>.png for English (en) and Japanese (ja): welcome, panel_settings,
// panel_licence, installing, failed and finished (docs/main_window/ holds them). The real window runs on the headless host;
// everything it would touch (settings, registry store, folders) is redirected into a
// throwaway folder, and its configuration server is a closed loopback port, so a run never
// leaves the machine or changes it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "install/InstallWindow.h"
#include "log/Log.h"
#include "platform/Environment.h"
#include "resources/SkinArchive.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/ResourceProvider.h"
#include "window/main/InstallUIMainWnd.h"

namespace {

namespace fs = std::filesystem;

// Points every location the window uses into `root`.
void Sandbox(const std::string& root) {
  struct Location {
    const char* variable;
    const char* folder;
  };
  const Location locations[] = {
      {platform::env::kExeDir, "exe"},         {platform::env::kRegistryDir, "registry"},
      {platform::env::kDesktopDir, "desktop"}, {platform::env::kRuntimeDir, "runtime"},
      {platform::env::kTempDir, "tmp"},
  };
  for (const Location& l : locations) {
    const std::string path = root + "/" + l.folder;
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
    setenv(l.variable, path.c_str(), 1);
  }
  // Shown in the path box only; nothing is created there.
  setenv(platform::env::kProgramFilesDir, "/opt", 1);
  const std::string settings = root + "/exe/qz_downloader.cfg";
  std::FILE* file = std::fopen(settings.c_str(), "w");
  if (file) {
    std::fputs("[Settings]\nTestEnv=1\n[Configuration]\nServerHost=127.0.0.1:9\nRequestTimeoutMs=2000\n", file);
    std::fclose(file);
  }
  setenv(platform::env::kSettingsFile, settings.c_str(), 1);
}

class Shooter {
 public:
  Shooter(ui::HeadlessHost& host, std::string folder) : host_(host), folder_(std::move(folder)) {}

  // Walks one window through its states. `locale` picks the initial language.
  bool Run(const std::string& languageName, const char* locale) {
    setenv("LC_ALL", locale, 1);
    window::InstallUIMainWnd wnd("QZ_UI_Frame_snapshots");
    if (!wnd.CreateMainWindow()) return false;
    wnd.CenterWindow();
    wnd.ShowWindow();
    wnd.WaitForDownloadInfoThread(30000);
    host_.RunPending();
    // Message boxes are answered with their first button as soon as they show.
    host_.SetIdleHook([&] {
      ui::Window* box = wnd.ActiveMessageBox();
      return box && host_.Click(*box, "btn_yes");
    });
    const std::string prefix = folder_ + "/" + languageName + "_";
    bool ok = Shot(wnd, prefix + "welcome.png");
    host_.Click(wnd, "install_setting");
    ok &= Shot(wnd, prefix + "panel_settings.png");
    ClickLink(wnd, "license_link");
    ok &= Shot(wnd, prefix + "panel_licence.png");
    ClickLink(wnd, "license_link");

    wnd.ShowRunningPage();
    std::thread([&] { wnd.DownloadProgress(27 << 20, 50 << 20); }).join();
    host_.RunPending();
    ok &= Shot(wnd, prefix + "installing.png");
    wnd.PostCustomMessage(install::kMsgDownloadFailed, 6);
    host_.RunPending();
    ok &= Shot(wnd, prefix + "failed.png");
    wnd.ShowRunningPage();
    wnd.PostCustomMessage(install::kMsgInstallFinished, 0);
    host_.RunPending();
    ok &= Shot(wnd, prefix + "finished.png");
    host_.SetIdleHook(nullptr);
    wnd.WaitForAllThreadExit();
    return ok;
  }

 private:
  bool Shot(ui::Window& wnd, const std::string& path) {
    // No control shows the hover look of the last click.
    wnd.HandleMouseLeave();
    if (host_.Snapshot(wnd, path)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  void ClickLink(ui::Window& wnd, const std::string& name) {
    wnd.Render();
    const ui::Control* control = wnd.FindControl(name);
    if (!control) return;
    const ui::Rect r = control->GetRect();
    for (int x = r.right - 1; x > r.left; x -= 4)
      for (int y = r.top + 1; y < r.bottom; y += 3)
        if (control->ShowsHandCursor({x, y})) {
          host_.ClickAt(wnd, {x, y});
          return;
        }
  }

  ui::HeadlessHost& host_;
  std::string folder_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string out = fs::absolute(argv[1]).string();
  std::string root = (fs::temp_directory_path() / "brindle-snapshots-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  Sandbox(root);
  logging::ConfigureConsoleLog();
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  if (!archive) return 1;
  ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*archive));
  ui::HeadlessHost host;
  ui::SetCurrentHost(&host);
  Shooter shooter(host, out);
  bool ok = shooter.Run("en", "en_US.UTF-8");
  ok &= shooter.Run("ja", "ja_JP.UTF-8");
  ui::SetCurrentHost(nullptr);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return ok ? 0 : 1;
}
