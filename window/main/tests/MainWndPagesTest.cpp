// The welcome view and its panel: initialisation, the settings and licence toggles, the
// licence box, Browse and the space texts.
#include <filesystem>

#include "core/OsInfo.h"
#include "core/SystemUtils.h"
#include "core/testing/RecordingReporter.h"
#include "install/InstallFlow.h"
#include "platform/Platform.h"
#include "platform/PlatformWrapper.h"
#include "testsupport/Sandbox.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Edit.h"
#include "util/Strings.h"
#include "window/main/tests/MainWndFixture.h"

namespace window::testing {
namespace {

// Adds a recording reporter to the fixture. Because it is a member, it exists before SetUp and
// Open, so it captures the launch reports.
class MainWndPagesTest : public MainWndFixture {
 protected:
  // The window's own events (the download-information thread times its request too).
  std::vector<std::string> WindowEvents() const {
    std::vector<std::string> out;
    // Keeps the events in arrival order, dropping only those with the excluded prefix.
    for (const std::string& e : reporter_.events())
      if (!util::StartsWith(e, "Other/AsyncGetCbsTime/")) out.push_back(e);
    return out;
  }
  core::testing::RecordingReporter reporter_;
};

TEST_F(MainWndPagesTest, InitialisationShowsTheCollapsedWelcomeViewAndRecordsTheLaunch) {
  // Opens with default options, so the settings file written by SetUp applies.
  Open();
  EXPECT_EQ(wnd_->ClientSize().width, 650);
  EXPECT_EQ(Height(), 360);
  EXPECT_EQ(MainPage(), 0);
  EXPECT_EQ(SubPage(), 0);
  for (const char* name : {"text_fail_retry", "text_fail_advice", "img_warning"}) EXPECT_FALSE(Shown(name)) << name;
  EXPECT_TRUE(Shown("install_btn"));
  EXPECT_EQ(Text("install_file_path_edit"), platform::Platform::Current().ProgramFilesFolder() + "/Brindle");
  EXPECT_EQ(wnd_->GetWindowClassName(), "QZ_UI_Frame_683");

  // The log lives beside the package, named after it with the run stamp.
  const std::string log = wnd_->logFilePath();
  EXPECT_EQ(log, wnd_->flow()->downloadFolder() + "/BrindleSetup_" + wnd_->runStamp() + ".log");
  EXPECT_EQ(reporter_.logFilePath, log);
  EXPECT_TRUE(std::filesystem::exists(log));
  EXPECT_EQ(log_.startingWith(" Request For Product Config -- "),
            std::vector<std::string>{" Request For Product Config -- [Downloader Id]: 683 [Site Id]: 622 [Language Id]: 1033"});

  auto events = WindowEvents();
  // Asserting the count first makes the index on the next line valid.
  ASSERT_EQ(events.size(), 6u) << ::testing::PrintToString(events);
  EXPECT_TRUE(util::StartsWith(events[1], "PC/SysOS/") && util::EndsWith(events[1], " 64bit")) << events[1];
  // Only the prefix and the " 64bit" suffix of the OS description are fixed, so the entry is
  // normalized before the whole list is compared.
  events[1] = "PC/SysOS/...";
  EXPECT_EQ(events, (std::vector<std::string>{"CrashRate/Start/", "PC/SysOS/...",
                                              "PC/SysLanguage/" + core::GetUILanguageName(),
                                              "PC/SysScreenResolution/1280*1024", "Download/1.Launch/",
                                              "Other/ClickToShowTime/0"}));
  // Collects "category/action/step" strings from the funnel-kind reports only, in order.
  std::vector<std::string> funnels;
  for (const auto& r : reporter_.reports())
    if (r.kind == "funnel") funnels.push_back(r.category + "/" + r.action + "/" + std::to_string(r.step));
  EXPECT_EQ(funnels, (std::vector<std::string>{"CorePublicModule/Start/0", "Download/CoreFuncStart/0",
                                               "Download/Launch/1", "Download/CoreFuncEnd/0"}));
}

TEST_F(MainWndPagesTest, TheMachineIsDescribedOncePerMachine) {
  Open();
  // The first window's threads must end before it is destroyed, because TearDown only waits for
  // the window held at that point.
  wnd_->WaitForAllThreadExit();
  wnd_.reset();
  // Events recorded before this count belong to the first window, and the slice below keeps only
  // the second window's events.
  const size_t before = WindowEvents().size();
  Open();
  const auto all = WindowEvents();
  const std::vector<std::string> second(all.begin() + before, all.end());
  // The second launch records no PC/ events. The registry value checked next is the per-machine
  // marker the first launch left.
  EXPECT_EQ(second, (std::vector<std::string>{"CrashRate/Start/", "Download/1.Launch/", "Other/ClickToShowTime/0"}));
  EXPECT_EQ(core::ReadRegString("SOFTWARE\\Example\\Downloader2.5.0", "GA_PC"), "1");
}

TEST_F(MainWndPagesTest, PanelToggles) {
  struct Case {
    std::vector<const char*> clicks;
    int height;
    // A value of -1 means the panel is collapsed, so there is no panel page to check.
    int panelPage;  // checked when expanded
  };
  // Expanded is 560 high and collapsed is 360. As the table shows, clicking the toggle of the page
  // already shown collapses the panel, while the other toggle switches pages and stays expanded.
  const Case cases[] = {
      {{"install_setting"}, 560, 1},
      {{"install_setting", "install_setting"}, 360, -1},
      {{"license_link"}, 560, 0},
      {{"license_link", "license_link"}, 360, -1},
      {{"install_setting", "license_link"}, 560, 0},
      {{"install_setting", "license_link", "license_link"}, 360, -1},
      {{"install_setting", "license_link", "install_setting"}, 560, 1},
      {{"license_link", "install_setting", "install_setting"}, 360, -1},
  };
  Open();
  for (const Case& c : cases) {
    std::string path;
    for (const char* click : c.clicks) {
      // Accumulates the click sequence so that each failure message names it.
      path += std::string(click) + " ";
      // The licence link is a mark-up text link and needs a point on its link region. The other
      // controls take a plain click.
      ASSERT_TRUE(std::string(click) == "license_link" ? ClickLink(click) : Click(click)) << path;
    }
    EXPECT_EQ(Height(), c.height) << path;
    if (c.panelPage >= 0) {
      EXPECT_EQ(PanelPage(), c.panelPage) << path;
    }
    EXPECT_EQ(MainPage(), 0) << path;
    // Back to the collapsed welcome view for the next case.
    if (Height() == 560) (PanelPage() == 1 ? Click("install_setting") : ClickLink("license_link"));
    ASSERT_EQ(Height(), 360) << path;
  }
}

TEST_F(MainWndPagesTest, TheLicenceBoxEnablesInstall) {
  Open();
  auto* install = wnd_->Find<ui::Button>("install_btn");
  ASSERT_TRUE(install->IsEnabled());
  Click("license_checkbox");
  EXPECT_FALSE(install->IsEnabled());
  Click("license_checkbox");
  EXPECT_TRUE(install->IsEnabled());
}

// A picked folder gets the product folder name appended, and a trailing slash is not doubled. The
// last case, a folder whose name already holds the product name, is kept as picked.
TEST_F(MainWndPagesTest, BrowseAppendsTheProductName) {
  const std::string root = testsupport::MakeTempDir("browse");
  struct Case {
    std::string picked;
    std::string expected;
  };
  const Case cases[] = {
      {"/", "/Brindle"},
      {root, root + "/Brindle"},
      {root + "/", root + "/Brindle"},
      {root + "/Brindle Tools", root + "/Brindle Tools"},
  };
  Open();
  // Browse lives on the settings page, so the panel is opened first.
  Click("install_setting");
  for (const Case& c : cases) {
    // Makes the host's folder chooser return this folder as accepted.
    host_.SetFolderChoice(true, c.picked);
    ASSERT_TRUE(Click("browser_btn"));
    EXPECT_EQ(Text("install_file_path_edit"), c.expected) << c.picked;
    // The window's own copy of the path must follow the edit box.
    EXPECT_EQ(wnd_->InstallPathText(), c.expected);
  }
  // A cancelled chooser changes nothing.
  host_.SetFolderChoice(false, "/elsewhere");
  Click("browser_btn");
  // The last accepted pick, from the final case, is still shown.
  EXPECT_EQ(Text("install_file_path_edit"), cases[3].expected);
  // The free space of the picked folder's drive went into the (hidden) space text.
  EXPECT_TRUE(util::StartsWith(Text("space_free"), "Space available : ")) << Text("space_free");
}

TEST_F(MainWndPagesTest, PickingALanguageAppliesItEverywhere) {
  Open();
  EXPECT_EQ(Text("install_btn"), "Install");
  Click("install_setting");
  auto* combo = wnd_->Find<ui::Combo>("language_combox");
  ASSERT_TRUE(Click("language_combox"));
  ASSERT_TRUE(combo->IsDropped());
  // An item's rectangle is only meaningful while the list is dropped, which the ASSERT above
  // ensures.
  const ui::Rect japanese = combo->DropItemRect(1);
  ASSERT_FALSE(japanese.IsEmpty());
  // Clicks 5 pixels inside the item's corner so the point lies within the item.
  host_.ClickAt(*wnd_, {japanese.left + 5, japanese.top + 5});
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(Text("install_btn"), "インストール");
  EXPECT_EQ(wnd_->LanguageIndex(), 1);
  // The install flow (setup language, product page, hand-over) and the boxes follow it.
  EXPECT_EQ(wnd_->flow()->languageIndex(), 1);
  // Texts of other pages are switched as well, not only the visible buttons.
  EXPECT_EQ(wnd_->LanguageText("install_page", "retry_btn"), "再試行");
}

TEST_F(MainWndPagesTest, TypedPathReachesTheFlowCopy) {
  Open();
  Click("install_setting");
  auto* edit = wnd_->Find<ui::Edit>("install_file_path_edit");
  // Clicking the edit gives it focus, so the typed text goes into it.
  Click("install_file_path_edit");
  host_.TypeText(*wnd_, "X");
  EXPECT_EQ(wnd_->InstallPathText(), edit->GetText());
  // The typed text changes the path away from the default, and the window's copy still matches the
  // box.
  EXPECT_NE(edit->GetText(), wnd_->defaultInstallPath());
}

}  // namespace
}  // namespace window::testing
