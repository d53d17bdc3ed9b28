// The message box on the headless host: every kind's icon, texts, buttons and answers, in
// English and in a language file the test writes; what the box does to its owner; the
// unattended self-confirmation on the test clock.
#include "window/message/MessageBoxWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/Sandbox.h"
#include "ui/toolkit/Keys.h"
#include "window/testing/WindowTest.h"

namespace wnd {
namespace {

// The English file is read as shipped, while index 4 is the file that SetUp writes.
constexpr int kEnglish = 0;
// The test writes this language's file itself (language/language_german.xml).
constexpr int kOwnLanguage = 4;
// Every key that a kind row uses, so the written language file has a text for each of them.
const char* const kMessageKeys[] = {
    "ReplaceDesText", "ReplaceQueText", "CancelDesText", "CancelQueText", "AppExistDesText", "AppExistQueText",
    "PathErrorDesText", "InstallRunTimeOutDesText", "InstallRunTimeOutQueText", "MD5FailDesText", "MD5FailQueText",
    "UrlFailDexText", "UrlFailQueText", "InternetFailDesText", "InternetFailQueText", "InternetTimeoutDesText",
    "InternetTimeoutQueText", "NoEnoughSpaceDesText", "NotSupportSystemDesText", "ClickShortcutToLaunchText",
    "YesText", "NoText", "ReplaceText", "CancelText", "ConfirmText", "OkButtonText"};

// What a box looked like when it showed, and how it ended.
struct Seen {
  std::string icon, describe, question, yes, no;
  // Read after Fill, so for kinds other than 0 and 2 it shows the button as hidden.
  bool noVisible = false;
  // Compared across kinds to check that a lone first button keeps its place.
  ui::Rect yesRect;
  bool ownerMinimised = false;
  bool autoConfirmTimer = false;
  ui::Rect pos;
  int result = -1;
  int clears = 0;  // 2943 posted to the owner
  bool ownerVisible = true;
  bool boxVisibleAtClose = true;
};

class MessageBoxWndTest : public testing::WindowTest {
 protected:
  // Each message key gets the text "de:" followed by the key, so a test can predict every text;
  // the owner's 650x360 size feeds the centring test.
  void SetUp() override {
    WindowTest::SetUp();
    std::vector<std::pair<std::string, std::string>> texts;
    for (const char* key : kMessageKeys) texts.push_back({std::string("message_page/") + key, std::string("de:") + key});
    AddSkinFile("language/language_german.xml", LanguageFile(texts));
    ASSERT_TRUE(owner_.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
    owner_.ResizeClient(650, 360);
    owner_.ShowWindow(true);
    // Counts the clear-download messages the box posts to the owner; Run resets the count each
    // time.
    owner_.SetMessageHandler([this](uint32_t message, int64_t, int64_t) {
      if (message == MessageBoxWnd::kMsgClearDownload) ++clears_;
      return true;
    });
  }

  // Shows a box of `kind` over the owner; `press` is a control to click, "" to let the box be
  // (it must close by itself), "system" for a close by the system, or the key "Return" or
  // "Escape".
  Seen Run(int kind, int language, const std::string& press) {
    Seen seen;
    clears_ = 0;
    auto* box = new MessageBoxWnd(kind, language);
    EXPECT_TRUE(box->CreateBox(&owner_));
    bool acted = false;
    // The hook acts only on its first call: it snapshots the shown box and then presses, clicks or
    // closes it once.
    host_.SetIdleHook([&] {
      if (acted) return false;
      acted = true;
      // Rendered first so the texts, visibility and rectangles are read as laid out.
      box->Render();
      auto text = [&](const char* name) { return box->FindControl(name)->GetText(); };
      seen.icon = box->FindControl("iconimage")->BkImageText();
      seen.describe = text("msg_describe");
      seen.question = text("msg_question");
      seen.yes = text("btn_yes");
      seen.no = text("btn_no");
      seen.noVisible = box->FindControl("btn_no")->IsVisible();
      seen.yesRect = box->FindControl("btn_yes")->GetRect();
      seen.ownerMinimised = owner_.IsMinimised();
      seen.autoConfirmTimer = box->HasTimer(MessageBoxWnd::kAutoConfirmTimer);
      seen.pos = box->GetPos();
      // With nothing pressed, only the auto-confirm timer can end the run.
      if (press.empty()) return false;
      if (press == "system") {
        // Close(0) stands for a close by the system, which answers 0.
        box->Close(0);
        return true;
      }
      if (press == "Return" || press == "Escape") {
        host_.PressKey(*box, press == "Return" ? ui::kKeyReturn : ui::kKeyEscape);
        return true;
      }
      EXPECT_TRUE(host_.Click(*box, press)) << press;
      // Read right after the click, before the modal loop returns; a Yes on kinds 1 and 2 has
      // already hidden the box.
      seen.boxVisibleAtClose = box->IsVisible();
      return true;
    });
    // The box pointer dangles after this, so the hook that captures it is removed next.
    seen.result = box->RunModal();  // the box is gone after this
    host_.SetIdleHook(nullptr);
    // The clear-download message is posted, so it reaches the owner's handler only once pending
    // work runs.
    host_.RunPending();
    seen.clears = clears_;
    seen.ownerVisible = owner_.IsVisible();
    // Shown again because kinds 1 and 2 hide the owner, and the next run needs it visible.
    owner_.ShowWindow(true);
    return seen;
  }

  ui::Window owner_;
  int clears_ = 0;
};

// Expected values written out independently of the table under test; kind 5 is left out because it
// is not filled from a row.
struct KindRow {
  int kind;
  const char* icon;  // "" keeps the layout's own
  const char* describeKey;
  const char* questionKey;
  const char* yesKey;
  const char* noKey;
};

const char* const kHelp = "skin\\message_help.png";
const char* const kWarn = "skin\\message_exclamation.png";
const KindRow kKinds[] = {
    {0, kHelp, "ReplaceDesText", "ReplaceQueText", "ReplaceText", "CancelText"},
    {1, "", "", "", "", ""},
    {2, kHelp, "CancelDesText", "CancelQueText", "YesText", "NoText"},
    {3, kHelp, "AppExistDesText", "AppExistQueText", "OkButtonText", ""},
    {4, kWarn, "PathErrorDesText", "", "OkButtonText", ""},
    {6, kWarn, "InstallRunTimeOutDesText", "InstallRunTimeOutQueText", "ConfirmText", ""},
    {7, kWarn, "MD5FailDesText", "MD5FailQueText", "ConfirmText", ""},
    {8, kWarn, "UrlFailDexText", "UrlFailQueText", "ConfirmText", ""},
    {9, kWarn, "InternetFailDesText", "InternetFailQueText", "ConfirmText", ""},
    {10, kWarn, "InternetTimeoutDesText", "InternetTimeoutQueText", "ConfirmText", ""},
    {11, kWarn, "NoEnoughSpaceDesText", "", "OkButtonText", ""},
    {12, kWarn, "ClickShortcutToLaunchText", "", "ConfirmText", ""},
    {13, kWarn, "NotSupportSystemDesText", "", "OkButtonText", ""},
};

// Expected text for a key in the written file: "de:ReplaceText" for ReplaceText, and "" for an
// empty key, matching the box's empty-key case.
std::string Own(const char* key) { return *key ? std::string("de:") + key : ""; }
bool TwoButtons(int kind) { return kind == 0 || kind == 2; }

TEST_F(MessageBoxWndTest, EveryKindShowsItsIconTextsAndButtonsInTheGivenLanguage) {
  // The first button's place in a two-button box, used as the reference for every kind.
  const ui::Rect twoButtonYes = Run(2, kOwnLanguage, "btn_no").yesRect;
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.kind);
    Seen seen = Run(row.kind, kOwnLanguage, "closebtn");
    // Kind 1 keeps the layout's icon, which is the question image.
    EXPECT_EQ(seen.icon, *row.icon ? row.icon : kHelp);  // the layout's own is the question icon
    EXPECT_EQ(seen.describe, Own(row.describeKey));
    EXPECT_EQ(seen.question, Own(row.questionKey));
    EXPECT_EQ(seen.yes, Own(row.yesKey));
    EXPECT_EQ(seen.no, Own(row.noKey));
    EXPECT_EQ(seen.noVisible, TwoButtons(row.kind));
    // A single button sits where the first of two would.
    EXPECT_EQ(seen.yesRect, twoButtonYes);
  }
}

// Texts come from the English file as shipped, markup included.
TEST_F(MessageBoxWndTest, EnglishTextsOfTheQuestionsAndErrors) {
  struct Case {
    int kind;
    const char* describe;
    const char* question;
    const char* yes;
    const char* no;
  } cases[] = {
      {2, "{f 1}Are you sure to cancel installation?{/c}{/f}", "", "Yes", "No"},
      {0, "{f 1}You have already installed Brindle on your computer.{/c}{/f}", "Do you want to replace it?",
       "Replace", "Cancel"},
      {7, "{f 1}Failed to verify MD5, please install it again{/c}{/f}", "", "Confirm", ""},
      {8, "{f 1}Failed to connect to the server, please install it again{/c}{/f}", "", "Confirm", ""},
      {11, "{f 1}Insufficient disk space! Please change the storage path.{/c}{/f}", "", "OK", ""},
      {13, "{f 1}Only compatible with 64-bit operating systems!{/c}{/f}", "", "OK", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Seen seen = Run(c.kind, kEnglish, "btn_yes");
    EXPECT_EQ(seen.describe, c.describe);
    EXPECT_EQ(seen.yes, c.yes);
    EXPECT_EQ(seen.no, c.no);
    EXPECT_EQ(seen.question, c.question);
  }
}

TEST_F(MessageBoxWndTest, AnswersAndWhatEachButtonDoesToTheOwner) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.kind);
    // Kinds 6 and 7 post one clear message from either the first button or the close button.
    const bool clears = row.kind == 6 || row.kind == 7;
    const bool hides = row.kind == 1 || row.kind == 2;

    Seen yes = Run(row.kind, kEnglish, "btn_yes");
    EXPECT_EQ(yes.result, 1);
    EXPECT_EQ(yes.clears, clears ? 1 : 0);
    EXPECT_EQ(yes.ownerVisible, !hides);
    // Kinds 1 and 2 hide the box before it answers.
    EXPECT_EQ(yes.boxVisibleAtClose, !hides);

    Seen close = Run(row.kind, kEnglish, "closebtn");
    EXPECT_EQ(close.result, 2);
    EXPECT_EQ(close.clears, clears ? 1 : 0);
    EXPECT_TRUE(close.ownerVisible);

    if (TwoButtons(row.kind)) {
      Seen no = Run(row.kind, kEnglish, "btn_no");
      EXPECT_EQ(no.result, 2);
      EXPECT_EQ(no.clears, 0);
      EXPECT_TRUE(no.ownerVisible);
    }

    // A system close answers 0 and never clears, even for kinds 6 and 7.
    Seen system = Run(row.kind, kEnglish, "system");
    EXPECT_EQ(system.result, 0);
    EXPECT_EQ(system.clears, 0);
  }
}

TEST_F(MessageBoxWndTest, ReturnAnswersAsTheFirstButtonAndEscapeAsTheCloseButton) {
  // Covers a two-button question (2), a clearing kind (7) and a plain error (13).
  for (int kind : {2, 7, 13}) {
    SCOPED_TRACE(kind);
    Seen enter = Run(kind, kEnglish, "Return");
    EXPECT_EQ(enter.result, 1);
    EXPECT_EQ(enter.clears, kind == 7 ? 1 : 0);
    Seen escape = Run(kind, kEnglish, "Escape");
    EXPECT_EQ(escape.result, 2);
    EXPECT_EQ(escape.clears, kind == 7 ? 1 : 0);
  }
}

TEST_F(MessageBoxWndTest, MinimisedOwnerIsRestoredAndTheBoxCentredOverIt) {
  owner_.SetPos(ui::Rect::FromSize(100, 80, 650, 360));
  owner_.Minimise();
  Seen seen = Run(11, kEnglish, "btn_yes");
  EXPECT_FALSE(seen.ownerMinimised);
  // (650-500)/2 = 75 and (360-190)/2 = 85 place a 500x190 box at 175,165.
  EXPECT_EQ(seen.pos, ui::Rect::FromSize(100 + (650 - 500) / 2, 80 + (360 - 190) / 2, 500, 190));
}

TEST_F(MessageBoxWndTest, UnattendedOneButtonBoxesConfirmThemselvesAfterOneSecond) {
  // With AutoRun on, every one-button kind must close by itself on the test clock.
  testsupport::WriteSettingsFile("[Settings]\nAutoRun=1\n");
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.kind);
    int64_t start = host_.NowMs();
    if (TwoButtons(row.kind)) {
      // A question waits for its answer however long it takes.
      Seen seen = Run(row.kind, kEnglish, "btn_no");
      EXPECT_FALSE(seen.autoConfirmTimer);
      EXPECT_EQ(seen.result, 2);
      // The click ends the run at once, so the clock has not moved.
      EXPECT_EQ(host_.NowMs(), start);
      continue;
    }
    Seen seen = Run(row.kind, kEnglish, "");
    EXPECT_TRUE(seen.autoConfirmTimer);
    EXPECT_EQ(seen.result, 1);
    // Exactly one timer period of 1000 ms has passed.
    EXPECT_EQ(host_.NowMs() - start, 1000);
    // Confirming acts as the first button: timeout and MD5 boxes discard the package.
    EXPECT_EQ(seen.clears, row.kind == 6 || row.kind == 7 ? 1 : 0);
  }
  // Kind 5 skips Fill, so it confirms itself only because its own layout shows no btn_no.
  Seen framework = Run(5, kEnglish, "");
  EXPECT_EQ(framework.result, 1);
}

TEST_F(MessageBoxWndTest, AttendedBoxesDoNotConfirmThemselves) {
  testsupport::WriteSettingsFile("[Settings]\nAutoRun=0\n");
  Seen seen = Run(7, kEnglish, "btn_yes");
  EXPECT_FALSE(seen.autoConfirmTimer);
}

// Even with the German file, kind 5 shows its layout's English texts and warning icon.
TEST_F(MessageBoxWndTest, FrameworkBoxKeepsTheTextsOfItsOwnLayout) {
  Seen seen = Run(5, kOwnLanguage, "btn_yes");
  EXPECT_EQ(seen.result, 1);
  EXPECT_NE(seen.describe.find("runtime"), std::string::npos) << seen.describe;
  EXPECT_NE(seen.question.find("{a}"), std::string::npos) << seen.question;
  EXPECT_EQ(seen.yes, "OK");
  EXPECT_FALSE(seen.noVisible);
  EXPECT_EQ(seen.icon, kWarn);
}

// Index 5 points to a file without a message page, so every message text comes out empty while the
// answers still work.
TEST_F(MessageBoxWndTest, LanguageWithoutMessagePageGivesEmptyTextsAndWorkingButtons) {
  AddSkinFile("language/language_french.xml", LanguageFile({{"install_page/install_btn", "Installer"}}));
  Seen seen = Run(2, 5, "btn_no");
  EXPECT_EQ(seen.describe, "");
  EXPECT_EQ(seen.yes, "");
  EXPECT_EQ(seen.no, "");
  EXPECT_EQ(seen.result, 2);
  EXPECT_EQ(Run(2, 5, "btn_yes").result, 1);
}

TEST_F(MessageBoxWndTest, ShowWithoutOwnerOrHost) {
  // Start-up shows its box before any window exists.
  testsupport::WriteSettingsFile("[Settings]\nAutoRun=1\n");
  // With no owner, AutoRun lets this one-button box confirm itself and answer 1.
  EXPECT_EQ(MessageBoxWnd::Show(nullptr, EnumMsgType::NotSupportSystem, kEnglish), 1);
  // With no host, CreateBox fails and Show answers 0 after deleting the box.
  ui::SetCurrentHost(nullptr);
  EXPECT_EQ(MessageBoxWnd::Show(nullptr, 2, kEnglish), 0);
}

}  // namespace
}  // namespace wnd
