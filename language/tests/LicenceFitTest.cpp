// Every licence agreement of License.xml, rendered as the main window shows it: in
// `license_text` with the window's fonts at its width. It must fit the licence area the
// table gives its language (height + 170 px) without a long empty tail, and every character
// must have a glyph. Heights are printed so a translator can fit a text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "language/LanguageTable.h"
#include "language/WindowLanguage.h"
#include "language/tests/LanguageFixture.h"
#include "ui/toolkit/TabLayout.h"
#include "ui/toolkit/TextBlock.h"
#include "ui/toolkit/Window.h"

namespace language {
namespace {

struct Fit {
  int textHeight = 0;  // the rendered text with the control's insets
  int width = 0;       // the width the text wraps at
  int unknownGlyphs = 0;
};

class LicenceFitTest : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ASSERT_TRUE(window_.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
    window_.Find<ui::TabLayout>("set_layout")->SelectItem(0);
  }

  // The licence of `index` as the window shows it after applying the language.
  Fit Measure(int index, int siteId) {
    WindowLanguage(window_).Apply(index, siteId);
    window_.Render();
    ui::Control* text = window_.FindControl("license_text");
    Fit fit;
    fit.width = text->GetRect().Width() - text->Inset().left - text->Inset().right - text->TextPadding().left -
                text->TextPadding().right;
    ui::TextStyle style;
    style.font = text->Font();
    style.markup = true;
    const ui::Size size = ui::TextBlock::Measure(text->GetText(), style, window_.Fonts(), fit.width, &fit.unknownGlyphs);
    fit.textHeight = size.height + text->Inset().top + text->Inset().bottom + text->TextPadding().top +
                     text->TextPadding().bottom;
    return fit;
  }

  std::string LicenceText(int index) {
    ui::Control* c = window_.FindControl(Info(index).licenceControl);
    return c ? c->GetText() : std::string();
  }

  ui::Window window_;
};

TEST_F(LicenceFitTest, EveryLicenceIsTranslatedAndFitsItsAreaWithEveryGlyph) {
  const std::string english = LicenceText(kEnglish);
  ASSERT_FALSE(english.empty());
  for (int index = 0; index < kLanguageCount; ++index) {
    const char* control = Info(index).licenceControl;
    ASSERT_NE(window_.FindControl(control), nullptr) << "License.xml has no control " << control;
    if (index != kEnglish) EXPECT_NE(LicenceText(index), english) << control << " is still the English licence";
    // Simplified Chinese shows the same text in a longer area on a few sites: it must suit both.
    std::vector<int> sites = {683};
    if (index == 2) sites.push_back(93);
    for (int site : sites) {
      const Fit fit = Measure(index, site);
      const int area = WindowLanguage::LicenceAreaHeight(index, site);
      std::printf("%-20s site %3d: text %4d px of %4d px (%3d%%) at %d px wide\n", control, site, fit.textHeight, area,
                  fit.textHeight * 100 / area, fit.width);
      EXPECT_GT(fit.width, 500) << control;
      EXPECT_LE(fit.textHeight, area) << control << " (site " << site << ") is cut off: " << fit.textHeight
                                      << " px of text in an area of " << area << " px; shorten it by "
                                      << fit.textHeight - area << " px";
      EXPECT_GE(fit.textHeight * 2, area) << control << " (site " << site << ") leaves a long empty tail: "
                                          << fit.textHeight << " px of text in an area of " << area
                                          << " px; it needs at least " << (area + 1) / 2 << " px";
      EXPECT_EQ(fit.unknownGlyphs, 0) << control << ": characters without a glyph in any installed font";
    }
  }
}

}  // namespace
}  // namespace language
