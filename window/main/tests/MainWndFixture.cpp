#include "window/main/tests/MainWndFixture.h"

#include "resources/SkinArchive.h"
#include "testsupport/Sandbox.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/ResourceProvider.h"
#include "ui/toolkit/TabLayout.h"

namespace window::testing {

void MainWndFixture::SetUp() {
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  ASSERT_NE(archive, nullptr);
  ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*archive));
  ui::SetCurrentHost(&host_);
  WriteSettings();
}

void MainWndFixture::TearDown() {
  if (wnd_) wnd_->WaitForAllThreadExit();
  wnd_.reset();
  ui::SetCurrentHost(nullptr);
  testsupport::RemoveSettingsFile();
}

void MainWndFixture::WriteSettings(const std::string& configHost, const std::string& extra) {
  testsupport::WriteSettingsFile("[Settings]\nTestEnv=1\n[Configuration]\nServerHost=" + configHost +
                                 "\nRequestTimeoutMs=5000\n" + extra);
}

void MainWndFixture::Open(InstallUIMainWnd::Options options) {
  wnd_ = std::make_unique<InstallUIMainWnd>("QZ_UI_Frame_683", std::move(options));
  ASSERT_TRUE(wnd_->CreateMainWindow());
  wnd_->CenterWindow();
  wnd_->ShowWindow();
  ASSERT_TRUE(wnd_->WaitForDownloadInfoThread(30000));
  host_.RunPending();
}

int MainWndFixture::MainPage() const { return wnd_->Find<ui::TabLayout>("main_tablayout")->GetCurSel(); }
int MainWndFixture::SubPage() const { return wnd_->Find<ui::TabLayout>("page_layout")->GetCurSel(); }
int MainWndFixture::PanelPage() const { return wnd_->Find<ui::TabLayout>("set_layout")->GetCurSel(); }

bool MainWndFixture::Shown(const std::string& name) const {
  const ui::Control* control = wnd_->FindControl(name);
  return control && control->IsShown();
}

std::string MainWndFixture::Text(const std::string& name) const {
  const ui::Control* control = wnd_->FindControl(name);
  return control ? control->GetText() : "<missing>";
}

bool MainWndFixture::ClickLink(const std::string& name) {
  wnd_->Render();
  const ui::Control* control = wnd_->FindControl(name);
  if (!control || !control->IsShown()) return false;
  const ui::Rect r = control->GetRect();
  // The link is the text's second half in both of this skin's link texts; find a point on it.
  for (int x = r.right - 1; x > r.left; x -= 4) {
    for (int y = r.top + 1; y < r.bottom; y += 3) {
      if (control->ShowsHandCursor({x, y})) return host_.ClickAt(*wnd_, {x, y});
    }
  }
  return false;
}

}  // namespace window::testing
