// Linux locales reach the language table through the platform's LANGID of the same
// language and country, and the settings combo starts on the language they name.
#include <gtest/gtest.h>

#include "language/LanguageTable.h"
#include "language/WindowLanguage.h"
#include "language/tests/LanguageFixture.h"
#include "platform/Platform.h"
#include "testsupport/ScopedEnv.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Window.h"

namespace language {
namespace {

TEST_F(LanguageTest, LocalesMapToTheLanguageTheTableExpects) {
  ui::Window window;
  ASSERT_TRUE(window.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
  auto* combo = window.Find<ui::Combo>("language_combox");
  ASSERT_NE(combo, nullptr);
  struct Case {
    const char* locale;
    int index;    // by the table
    int initial;  // the combo's first selection (items 16 to 19 are hidden)
  } cases[] = {
      {"de_CH.UTF-8", 4, 4},  {"fr_CA.UTF-8", 5, 5},   {"zh_HK.UTF-8", 10, 10}, {"zh_SG.UTF-8", 0, 0},
      {"ar_EG.UTF-8", 0, 0},  {"pt_BR.UTF-8", 7, 7},   {"nl_BE.UTF-8", 12, 12}, {"th_TH.UTF-8", 16, 0},
      {"ms_MY.UTF-8", 17, 0}, {"sv_SE.UTF-8", 18, 0},  {"cs_CZ.UTF-8", 19, 0},  {"ja_JP.UTF-8", 1, 1},
      {"zh_CN.UTF-8", 2, 2},  {"zh_TW.UTF-8", 10, 10}, {"ko_KR.UTF-8", 11, 11}, {"ar_SA.UTF-8", 8, 8},
      {"hi_IN.UTF-8", 15, 15}, {"es_MX.UTF-8", 3, 3},  {"pt_PT.UTF-8", 7, 7},   {"de_AT.UTF-8", 4, 4},
      {"it_CH.UTF-8", 9, 9},  {"ru_RU.UTF-8", 6, 6},   {"tr_TR.UTF-8", 14, 14}, {"id_ID.UTF-8", 13, 13},
      {"en_GB.UTF-8", 0, 0},  {"C", 0, 0},             {"C.UTF-8", 0, 0},       {"sv_FI.UTF-8", 18, 0},
  };
  for (const Case& c : cases) {
    testsupport::ScopedEnv locale("LC_ALL", c.locale);
    const int langId = platform::Platform::Current().UserUiLanguage();
    EXPECT_EQ(IndexForLangId(langId), c.index) << c.locale << " (LANGID " << langId << ")";
    EXPECT_EQ(SelectInitialLanguage(combo, langId), c.initial) << c.locale;
  }
}

}  // namespace
}  // namespace language
