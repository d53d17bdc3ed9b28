/*
 * Builds the real main window on the headless host from the embedded skin, one window per test.
 * SetUp installs the archive as the resource provider, makes the fixture's host current and writes
 * the default settings file. UseLabels then swaps in an overlay provider holding an edited
 * configure.xml. That edit and any WriteSettings call must come after SetUp and before Open,
 * because Open creates the window that reads both. Open waits for the download-information thread
 * and runs the host's pending work. TearDown waits for the window's threads, destroys the window,
 * clears the host and deletes the settings file.
 */
#include "window/main/tests/MainWndFixture.h"

#include "resources/SkinArchive.h"
#include "testsupport/Sandbox.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/ResourceProvider.h"
#include "ui/toolkit/TabLayout.h"

namespace window::testing {

namespace {
// The skin archive with some entries replaced.
class OverlayResources : public ui::ResourceProvider {
 public:
  OverlayResources(std::map<std::string, std::string> entries, const resources::SkinArchive& archive)
      : entries_(std::move(entries)), archive_(archive) {}
  // Keys are matched against the normalized form of the requested name, so entries must be stored
  // under that form. A miss is passed to the archive with the name exactly as requested.
  bool Read(const std::string& entryName, std::string* bytes) const override {
    auto it = entries_.find(ui::NormalizeEntryName(entryName));
    if (it == entries_.end()) return archive_.Read(entryName, bytes);
    *bytes = it->second;
    return true;
  }

 private:
  std::map<std::string, std::string> entries_;
  ui::ArchiveResourceProvider archive_;
};
}  // namespace

void MainWndFixture::UseLabels(const std::map<std::string, std::string>& texts) {
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  std::string xml;
  ASSERT_TRUE(ui::ArchiveResourceProvider(*archive).Read("configure/configure.xml", &xml));
  for (const auto& [name, text] : texts) {
    // The attribute pair must be written exactly as name="X" text=" with one space between them,
    // and only the first match is edited. For example, name Download_url with text="old" has "old"
    // replaced up to the next quote. The new text is inserted with no XML escaping.
    const std::string key = "name=\"" + name + "\" text=\"";
    const size_t at = xml.find(key);
    // A failed ASSERT returns from this function only, so the previously installed provider stays
    // in place.
    ASSERT_NE(at, std::string::npos) << name;
    const size_t start = at + key.size();
    xml.replace(start, xml.find('"', start) - start, text);
  }
  // This replaces the provider installed by SetUp, and only configure.xml is overridden.
  ui::SetResources(std::make_shared<OverlayResources>(
      std::map<std::string, std::string>{{"configure/configure.xml", xml}}, *archive));
}

void MainWndFixture::SetUp() {
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  // If this fails, SetUp stops here, so neither the host nor the settings file is set up.
  ASSERT_NE(archive, nullptr);
  ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*archive));
  ui::SetCurrentHost(&host_);
  WriteSettings();
}

void MainWndFixture::TearDown() {
  // The window's threads must end before it is destroyed, so that none of them outlives it. The
  // host is cleared only after the window is gone.
  if (wnd_) wnd_->WaitForAllThreadExit();
  wnd_.reset();
  ui::SetCurrentHost(nullptr);
  testsupport::RemoveSettingsFile();
}

void MainWndFixture::WriteSettings(const std::string& configHost, const std::string& extra,
                                   const std::string& switches) {
  testsupport::WriteSettingsFile("[Settings]\n" + switches + "[Configuration]\nServerHost=" + configHost +
                                 "\nRequestTimeoutMs=5000\n" + extra);
}

void MainWndFixture::Open(InstallUIMainWnd::Options options) {
  wnd_ = std::make_unique<InstallUIMainWnd>("QZ_UI_Frame_683", std::move(options));
  ASSERT_TRUE(wnd_->CreateMainWindow());
  wnd_->CenterWindow();
  wnd_->ShowWindow();
  // Gives the download-information thread up to 30 seconds. RunPending then performs the UI work
  // that thread posted, so the configuration is applied before the test checks anything.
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
  // Returns the sentinel text "<missing>" so that an absent control is distinguishable from one
  // with empty text.
  return control ? control->GetText() : "<missing>";
}

bool MainWndFixture::ClickLink(const std::string& name) {
  // Rendering first makes the control's rectangle and cursor regions current before they are
  // probed.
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
