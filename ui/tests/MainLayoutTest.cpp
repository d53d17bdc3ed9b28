// The main window's layout against the outlines it was drawn from.
#include "ui/tests/SkinFixture.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/CheckBox.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Edit.h"
#include "ui/toolkit/Label.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/RichEdit.h"
#include "ui/toolkit/TabLayout.h"
#include "ui/toolkit/Text.h"

namespace ui {
namespace {

class MainLayoutTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // SkinTest::SetUp must run first because it installs the embedded resources and the headless
    // host that Create relies on.
    ASSERT_TRUE(window_.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
  }
  Window window_;
};

TEST_F(MainLayoutTest, WelcomePageRectangles) {
  EXPECT_EQ(window_.ClientSize(), (Size{650, 560}));
  EXPECT_EQ(window_.Properties().caption.bottom, 310);
  EXPECT_EQ(window_.Properties().linkColor, 0xFF28BF74u);
  struct Case {
    const char* name;
    Rect rect;
  } cases[] = {
      {"backgroudlayout", {0, 0, 650, 360}},
      {"minbtn", {595, 10, 615, 30}},
      {"closebtn", {620, 10, 640, 30}},
      {"page_layout", {0, 209, 650, 360}},
      // 200 x 40, centred in the 60-high row that starts 15 px in and 10 px down.
      {"install_btn", {232, 219, 432, 259}},
      {"license_checkbox", {30, 319, 50, 339}},
      {"license_link", {56, 320, 476, 342}},
      {"set_layout", {0, 360, 650, 560}},
      {"language_combox", {30, 406, 330, 434}},
      {"install_file_path_edit", {30, 476, 500, 504}},
      {"browser_btn", {510, 476, 620, 504}},
  };
  // RectOf renders before each lookup, so these are rectangles after layout, and the name in each
  // failure message tells which case broke.
  for (const Case& c : cases) EXPECT_EQ(RectOf(window_, c.name), c.rect) << c.name;
  Rect logo = RectOf(window_, "text_product_name");
  // Only the top and the full width of the product name are fixed, leaving its height free.
  EXPECT_EQ(logo.top, 146);
  EXPECT_EQ(logo.Width(), 650);
}

TEST_F(MainLayoutTest, InstallingPageRectangles) {
  auto* tabs = window_.Find<TabLayout>("main_tablayout");
  ASSERT_NE(tabs, nullptr);
  // Switches the tab layout to its second page, whose controls the rest of this test measures.
  ASSERT_TRUE(tabs->SelectItem(1));
  // The carousel picture: 300 high at the top of the page inside a 1-px frame.
  EXPECT_EQ(RectOf(window_, "image_play"), (Rect{1, 1, 649, 301}));
  // The progress bar keeps 30 px on each side.
  EXPECT_EQ(RectOf(window_, "install_progress"), (Rect{30, 312, 620, 318}));
  // Three 6-px dots with 10-px gaps, centred, 284 px down the picture.
  Rect first = RectOf(window_, "image_play_option1");
  Rect third = RectOf(window_, "image_play_option3");
  EXPECT_EQ(first.top, 285);
  // The group is 6 + 10 + 6 + 10 + 6 = 38 px wide, so first and third dots start 2 × 16 = 32 px
  // apart.
  EXPECT_EQ(third.left - first.left, 32);
  // Centring puts 306 px on the left, (650 - 38) / 2, and the right edge at 306 + 38 = 344, and
  // 306 + 344 = 650.
  EXPECT_EQ(first.left + third.right, 650);
  EXPECT_EQ(RectOf(window_, "install_minbtn"), (Rect{510, 324, 620, 352}));
  EXPECT_EQ(RectOf(window_, "install_label").left, 30);
  // Collapsing keeps the upper 360 px as they were.
  window_.ResizeClient(650, 360);
  // Checked again after the resize, so this bar's place must not depend on the lower part of the
  // window.
  EXPECT_EQ(RectOf(window_, "install_progress"), (Rect{30, 312, 620, 318}));
}

TEST_F(MainLayoutTest, FontTableAndFontAttributes) {
  const FontTable& fonts = window_.Fonts();
  // The cases sample indexes from 0 to 23, checking face, pixel size and each style flag.
  ASSERT_EQ(fonts.Count(), 24);
  struct Case {
    int index;
    const char* face;
    int size;
    bool bold, italic, underline;
  } cases[] = {
      {0, "Tahoma", 14, false, false, false},          {2, "Tahoma", 18, true, false, false},
      {4, "Tahoma", 13, false, false, false},          {5, "Tahoma", 13, false, true, false},
      {6, "Times New Roman", 14, false, false, false}, {16, "Tahoma", 13, false, false, true},
      {17, "Microsoft YaHei", 20, false, false, false}, {22, "Microsoft YaHei", 14, true, false, false},
      {23, "Times New Roman", 12, false, false, false},
  };
  for (const Case& c : cases) {
    const FontSpec& f = fonts.Get(c.index);
    EXPECT_EQ(f.face, c.face) << c.index;
    EXPECT_EQ(f.sizePx, c.size) << c.index;
    EXPECT_EQ(f.bold, c.bold) << c.index;
    EXPECT_EQ(f.italic, c.italic) << c.index;
    EXPECT_EQ(f.underline, c.underline) << c.index;
  }
  // Controls refer to fonts by index into this table, so these numbers stay correct only while the
  // Font elements keep their order in the skin.
  EXPECT_EQ(window_.FindControl("select_language_text")->Font(), 4);
  EXPECT_EQ(window_.FindControl("license_text")->Font(), 6);
  EXPECT_EQ(window_.FindControl("language_combox")->Font(), 19);
}

TEST_F(MainLayoutTest, NamesTheCodeReliesOnHaveTheirKinds) {
  for (const char* name : {"minbtn", "closebtn", "install_minbtn", "install_btn", "install_setting", "browser_btn",
                           "start_app"})
    EXPECT_NE(window_.Find<Button>(name), nullptr) << name;
  for (const char* name : {"license_link", "text_fail_advice", "text_fail_retry", "text_startshortcut", "license_text"})
    EXPECT_NE(window_.Find<Text>(name), nullptr) << name;
  for (const char* name : {"install_label", "space_need", "space_free", "select_language_text", "install_path_text",
                           "anima_text_1", "anima_text_5"})
    EXPECT_NE(window_.Find<Label>(name), nullptr) << name;
  for (const char* name : {"main_tablayout", "page_layout", "set_layout"})
    EXPECT_NE(window_.Find<TabLayout>(name), nullptr) << name;
  EXPECT_NE(window_.Find<CheckBox>("license_checkbox"), nullptr);
  EXPECT_NE(window_.Find<CheckBox>("agree_improvement_checkbox"), nullptr);
  EXPECT_NE(window_.Find<Progress>("install_progress"), nullptr);
  EXPECT_NE(window_.Find<Edit>("install_file_path_edit"), nullptr);
  for (const char* name : {"license_english", "license_japanese", "license_nederlands", "license_czech"})
    EXPECT_NE(window_.Find<RichEdit>(name), nullptr) << name;
  // A name found with the wrong kind gives null from Find<T>.
  EXPECT_EQ(window_.Find<Button>("install_progress"), nullptr);
  // Page 2 is never shown, yet the configuration labels on it are found by name.
  auto* downloaderId = window_.Find<Label>("Downloader_id");
  ASSERT_NE(downloaderId, nullptr);
  // Its page is not selected, so the label is not shown, yet it was still given a text.
  EXPECT_FALSE(downloaderId->IsShown());
  EXPECT_FALSE(downloaderId->GetText().empty());
  // These names are not in the skin, and FindControl gives null for them.
  EXPECT_EQ(window_.FindControl("finish_label"), nullptr);
  EXPECT_EQ(window_.FindControl("image_play_option4"), nullptr);

  auto* combo = window_.Find<Combo>("language_combox");
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetCount(), 20);
  EXPECT_EQ(combo->GetCurSel(), 0);
  // Item text keeps a leading space that the tooltip leaves out.
  EXPECT_EQ(combo->GetItemAt(1)->GetText(), " 日本語");
  EXPECT_EQ(combo->GetItemAt(1)->Tooltip(), "日本語");
  // Of the twenty items, only indexes 0 to 15 are visible.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(combo->GetItemAt(i)->IsVisible(), i < 16) << i;
  // The licence text carries its mark-up into the copy the window shows.
  EXPECT_NE(window_.FindControl("license_english")->GetText().find("{f 10}"), std::string::npos);
}

}  // namespace
}  // namespace ui
