// Choosing and applying the interface language on the real main window.
#include "language/WindowLanguage.h"

#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "language/tests/LanguageFixture.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/FontFamilies.h"
#include "ui/toolkit/Window.h"
#include "util/Strings.h"

namespace language {
namespace {

// A Japanese file of the test's own, so the texts are known whatever the shipped one says.
const char* kJapaneseLabels =
    "<Label name=\"install_btn\" text=\"インストール\"/>"
    "<Label name=\"space_need\" text=\"必要な容量：%s\"/>"
    "<Label name=\"space_free\" text=\"空き容量：%.1fGB\"/>"
    "<Label name=\"install_label\" text=\"{f 4}インストール中…{/f}{f 0}%0.f%%{/f}\"/>";

// The real main window built from the skin through the overlay; combo_ is the settings language
// combo the initial selection works on.
class WindowLanguageTest : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ASSERT_TRUE(window_.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
    combo_ = window_.Find<ui::Combo>("language_combox");
    ASSERT_NE(combo_, nullptr);
  }
  std::string TextOf(const char* name) {
    ui::Control* c = window_.FindControl(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? c->GetText() : "";
  }
  // Apply writes the licence area's height onto license_text_layout: the table height + 170, for
  // example 1370 + 170 = 1540 for English on site 683.
  int LicenceAreaHeight() { return window_.FindControl("license_text_layout")->FixedHeight(); }

  ui::Window window_;
  ui::Combo* combo_ = nullptr;
};

TEST_F(WindowLanguageTest, InitialSelectionFollowsTheUiLanguageAndSkipsHiddenItems) {
  struct Case {
    int langId;
    int index;
  } cases[] = {
      {1033, 0}, {1041, 1}, {2052, 2}, {2055, 4}, {3084, 5}, {3076, 10}, {1042, 11}, {2067, 12}, {1081, 15},
      // Chinese (Singapore), Arabic (Egypt): not listed, English.
      {4100, 0}, {3073, 0}, {1025, 8},
      // Thai, Malay, Swedish, Czech: their combo items are hidden in this skin.
      {1054, 0}, {1086, 0}, {1053, 0}, {1029, 0},
  };
  for (const Case& c : cases) {
    // Selecting item 7 first proves each call sets the selection itself, whatever index it
    // returns.
    combo_->SelectItem(7);
    EXPECT_EQ(SelectInitialLanguage(combo_, c.langId), c.index) << c.langId;
    EXPECT_EQ(combo_->GetCurSel(), c.index) << c.langId;
  }
  EXPECT_EQ(window_.FocusedControl(), nullptr) << "the initial selection never takes the focus";
}

// With items 0 and 1 hidden, both the matched item (1) and the fallback (0) are unavailable, so
// the first visible item, 2, is chosen for either LANGID. With every item hidden, or no combo, the
// answer is 0.
TEST_F(WindowLanguageTest, InitialSelectionFallsBackToTheFirstVisibleItem) {
  combo_->GetItemAt(0)->SetVisible(false);
  combo_->GetItemAt(1)->SetVisible(false);
  EXPECT_EQ(SelectInitialLanguage(combo_, 1041), 2);
  EXPECT_EQ(SelectInitialLanguage(combo_, 1054), 2);
  for (int i = 0; i < combo_->GetCount(); ++i) combo_->GetItemAt(i)->SetVisible(false);
  EXPECT_EQ(SelectInitialLanguage(combo_, 1041), 0);
  EXPECT_EQ(SelectInitialLanguage(nullptr, 1041), 0);
}

// Hiding the two controls and staling install_btn beforehand proves that Apply shows them and
// overwrites the texts. space_free reads 0.0 because nothing has been measured yet.
TEST_F(WindowLanguageTest, EnglishSetsTextsLicenceFormatsAndSpaceTexts) {
  window_.FindControl("ProductSize")->SetText("2.3M");
  window_.FindControl("install_setting")->SetVisible(false);
  window_.FindControl("license_link")->SetVisible(false);
  window_.FindControl("install_btn")->SetText("stale");
  WindowLanguage language(window_);
  language.Apply(0, 683);

  EXPECT_EQ(TextOf("install_btn"), "Install");
  EXPECT_EQ(TextOf("select_language_text"), "Select Language : ");
  EXPECT_EQ(TextOf("license_text"), TextOf("license_english"));
  EXPECT_EQ(LicenceAreaHeight(), 1370 + 170);
  EXPECT_TRUE(window_.FindControl("install_setting")->IsVisible());
  EXPECT_TRUE(window_.FindControl("license_link")->IsVisible());
  EXPECT_EQ(language.StatusFormat(), LanguageText("install_page", "install_label", 0));
  EXPECT_EQ(language.FreeSpaceFormat(), "Space available : %.1fGB");
  EXPECT_EQ(TextOf("space_free"), "Space available : 0.0GB") << "nothing measured yet";
  EXPECT_EQ(TextOf("space_need"), "Space required : 2.3M");

  // 12.34 through "%.1f" shows 12.3.
  language.ShowFreeSpace(12.34f);
  EXPECT_EQ(TextOf("space_free"), "Space available : 12.3GB");
  // The English status format's "%0.f%%" becomes "42%" inside its mark-up.
  language.ShowStatus(42);
  EXPECT_EQ(TextOf("install_label"),
            "{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #000001}42%{/c}{/f}{f 4}{c #000000} "
            "completed.{/c}{/f}");
}

// The overlaid Japanese file has only four labels, so the texts it does not name show which ones
// Apply leaves alone.
TEST_F(WindowLanguageTest, SwitchingToJapaneseRendersItsFormatsWithTheLastMeasuredSpace) {
  resources_->Put("language/language_japanese.xml", LanguageFile(kJapaneseLabels));
  window_.FindControl("ProductSize")->SetText("2.3M");
  WindowLanguage language(window_);
  language.Apply(0, 683);
  language.ShowFreeSpace(7.25f);

  combo_->SelectItem(1);
  language.Apply(combo_->GetCurSel(), 683);
  EXPECT_EQ(language.Index(), 1);
  EXPECT_EQ(TextOf("install_btn"), "インストール");
  // Apply renders again with the free space measured before the switch: 7.25 through "%.1f" prints
  // 7.2.
  EXPECT_EQ(TextOf("space_free"), "空き容量：7.2GB");
  EXPECT_EQ(TextOf("space_need"), "必要な容量：2.3M");
  EXPECT_EQ(language.StatusText(50), "{f 4}インストール中…{/f}{f 0}50%{/f}");
  EXPECT_EQ(TextOf("license_text"), TextOf("license_japanese"));
  // 1490 is the Japanese table height for site 683 plus 170.
  EXPECT_EQ(LicenceAreaHeight(), 1490);
  EXPECT_TRUE(util::StartsWith(ui::PangoFamiliesFor("Microsoft YaHei"), "Noto Sans CJK JP,"))
      << "Japanese texts draw Han in its Japanese design";
  // A key the Japanese file lacks keeps the text it had.
  EXPECT_EQ(TextOf("browser_btn"), "Browse");
}

// Simplified Chinese uses the longer area, 2070, on site 93 and the sites listed, and 1265 on site
// 683; traditional Chinese keeps 1265 even on 93.
TEST_F(WindowLanguageTest, LicenceAreaOfSimplifiedChineseDependsOnTheSite) {
  WindowLanguage language(window_);
  language.Apply(2, 93);
  EXPECT_EQ(LicenceAreaHeight(), 2070);
  EXPECT_EQ(TextOf("license_text"), TextOf("license_chinese"));
  language.Apply(2, 683);
  EXPECT_EQ(LicenceAreaHeight(), 1265);
  for (int site : {54, 118, 127, 133, 290}) EXPECT_EQ(WindowLanguage::LicenceAreaHeight(2, site), 2070) << site;
  EXPECT_EQ(WindowLanguage::LicenceAreaHeight(10, 93), 1265) << "only simplified Chinese has the longer licence";
}

// With license_korean renamed, Apply finds no Korean licence control, so license_text and the area
// keep English's text and 1540 px.
TEST_F(WindowLanguageTest, MissingLicenceControlLeavesTheLicenceAsItWas) {
  WindowLanguage language(window_);
  language.Apply(0, 683);
  window_.FindControl("license_korean")->SetName("renamed");
  language.Apply(11, 683);
  EXPECT_EQ(TextOf("license_text"), TextOf("license_english"));
  EXPECT_EQ(LicenceAreaHeight(), 1540);
}

// The duplicate install_btn shows that labels apply last to first, so the first text in the file
// is the one left. no_such_control matches nothing and is skipped, and with no space_free key both
// the format and space_free end up empty.
TEST_F(WindowLanguageTest, LabelsApplyLastToFirstAndUnknownNamesAreSkipped) {
  resources_->Put("language/language_german.xml",
                  LanguageFile("<Label name=\"install_btn\" text=\"Installieren\"/>"
                               "<Label name=\"no_such_control\" text=\"x\"/>"
                               "<Label name=\"install_btn\" text=\"later in the file\"/>"));
  WindowLanguage language(window_);
  language.Apply(4, 683);
  EXPECT_EQ(TextOf("install_btn"), "Installieren");
  EXPECT_EQ(language.FreeSpaceFormat(), "") << "a file without the key keeps no format";
  EXPECT_EQ(TextOf("space_free"), "");
}

// One file that does not parse and one without an install page: either way the English texts and
// formats are applied, while the index and the licence stay the chosen French ones.
TEST_F(WindowLanguageTest, UnreadableLanguageFileFallsBackToEnglishTexts) {
  for (const char* broken : {"<VerticalLayout><Label", "<VerticalLayout><VerticalLayout name=\"message_page\"/></VerticalLayout>"}) {
    resources_->Put("language/language_french.xml", broken);
    window_.FindControl("install_btn")->SetText("stale");
    WindowLanguage language(window_);
    language.Apply(5, 683);
    EXPECT_EQ(language.Index(), 5);
    EXPECT_EQ(TextOf("install_btn"), "Install") << broken;
    EXPECT_EQ(language.FreeSpaceFormat(), "Space available : %.1fGB") << broken;
    EXPECT_EQ(TextOf("license_text"), TextOf("license_french")) << "the licence is still the chosen language's";
  }
}

// Replacing the entry between lookups changes the result, so each LanguageText call reads the file
// again. Keys are found only on their own page, and an index outside the table reads English.
TEST_F(WindowLanguageTest, TextLookupReadsTheFileAgainEachTime) {
  resources_->Put("language/language_italiano.xml", LanguageFile("", "<Label name=\"YesText\" text=\"Sì\"/>"));
  EXPECT_EQ(LanguageText("message_page", "YesText", 9), "Sì");
  EXPECT_EQ(LanguageText("install_page", "YesText", 9), "") << "keys are found on their own page only";
  EXPECT_EQ(LanguageText("message_page", "NoText", 9), "");
  EXPECT_EQ(LanguageText("no_page", "YesText", 9), "");
  resources_->Put("language/language_italiano.xml", LanguageFile("", "<Label name=\"YesText\" text=\"Certo\"/>"));
  EXPECT_EQ(LanguageText("message_page", "YesText", 9), "Certo");
  EXPECT_EQ(LanguageText("message_page", "YesText", 42), "Yes") << "an index outside the table reads English";
}

}  // namespace
}  // namespace language
