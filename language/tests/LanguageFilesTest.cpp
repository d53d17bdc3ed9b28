// Every language file of the skin against the English one: it parses as the toolkit builds
// it, has both pages and exactly the English keys, keeps the printf conversions and the
// mark-up of each text, names the product as it is, draws every character, and its captions
// fit the controls that show them. A failure names the file and the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "language/LanguageTable.h"
#include "language/LanguageText.h"
#include "language/TextFormat.h"
#include "language/tests/LanguageFixture.h"
#include "ui/toolkit/Container.h"
#include "ui/toolkit/LayoutReader.h"
#include "ui/toolkit/Markup.h"
#include "ui/toolkit/TextBlock.h"
#include "ui/toolkit/Window.h"

namespace language {
namespace {

using Page = std::vector<std::pair<std::string, std::string>>;  // key, text, in file order

// What Load learned about one language file. `present` and `parsed` are kept apart so FileProblems
// can report an absent entry, unreadable bytes and a parse failure separately; `notLabels` holds
// the names of page children whose kind is not Label.
struct ParsedFile {
  bool present = false;
  std::string bytes;
  bool parsed = false;
  std::map<std::string, Page> pages;  // "install_page", "message_page"; absent when missing
  std::vector<std::string> notLabels;
};

// The two pages every language file must have. Load and FileProblems walk them in this order, so
// install_page problems are listed before message_page ones.
const char* const kPages[] = {"install_page", "message_page"};

// Keeps the raw bytes for the byte-order-mark check, then parses through ReadLanguageDocument as
// the window does. A page that is absent or not a container gets no entry in `pages`, which
// FileProblems reports as "has no". Children stay in file order with repeats, so a key written
// twice survives to be reported.
ParsedFile Load(int index) {
  ParsedFile file;
  file.present = ui::Resources().Read(LanguageEntry(index), &file.bytes);
  if (!file.present) return file;
  ui::LayoutDocument document;
  file.parsed = ReadLanguageDocument(index, &document);
  for (const char* name : kPages) {
    ui::Control* page = document.Find(name);
    if (!page || !page->AsContainer()) continue;
    Page& keys = file.pages[name];
    for (const auto& child : page->AsContainer()->Children()) {
      // A child that is not a Label still gives its key, so it is reported once as "not a Label"
      // and not also as missing.
      if (child->Kind() != "Label") file.notLabels.push_back(child->Name());
      keys.emplace_back(child->Name(), child->GetText());
    }
  }
  return file;
}

// The marks of a mark-up text, sorted: the same marks around the same pieces, in whatever
// order a language puts the pieces.
std::vector<std::string> MarksOf(const std::string& text) {
  // Matches {f N}, {c #RRGGBB}, {a}, {u}, {n}, {p}, their closing forms, and bare {} and {/};
  // anything else in braces, such as {b}, is not a mark. Sorting makes "{a}{u}" equal "{u}{a}",
  // while a dropped {a} or {/a} still differs.
  static const std::regex mark(R"(\{/?(f \d+|c #[0-9A-Fa-f]{6}|a|u|n|p)?\})");
  std::vector<std::string> marks;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator(); ++it)
    marks.push_back(it->str());
  std::sort(marks.begin(), marks.end());
  return marks;
}

// Creates the real main window and message box so captions are measured against the controls and
// fonts that show them; rendering the main window gives its controls laid-out rectangles. The
// English file is the reference for every other file, and it must parse with both pages or the
// test stops.
class LanguageFilesTest : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle"));
    ASSERT_TRUE(box_.Create(nullptr, "MessageBox.xml", "MESSAGEBOX_UI_Frame", "MSGUIDemo"));
    main_.Render();
    english_ = Load(kEnglish);
    ASSERT_TRUE(english_.parsed);
    ASSERT_EQ(english_.pages.size(), 2u);
  }

  // The window control that shows a key's text, and the window whose fonts it uses.
  std::pair<ui::Control*, ui::Window*> Shown(const std::string& page, const std::string& key) {
    // Keys whose text is drawn on a control of another name: the retry text on start_app, and the
    // message box's affirmative and negative texts on btn_yes and btn_no.
    static const std::map<std::string, std::string> kOtherControl = {
        {"retry_btn", "start_app"},     {"YesText", "btn_yes"},  {"ReplaceText", "btn_yes"},
        {"ConfirmText", "btn_yes"},     {"OkButtonText", "btn_yes"}, {"NoText", "btn_no"},
        {"CancelText", "btn_no"}};
    auto other = kOtherControl.find(key);
    const std::string name = other != kOtherControl.end() ? other->second : key;
    // On the message page a key with no control of its own is measured in msg_describe, so it is
    // checked as wrapping description text. On the install page such a key yields a null control,
    // and RenderProblems then checks only its glyphs.
    if (page == "message_page") {
      ui::Control* c = box_.FindControl(name);
      return {c ? c : box_.FindControl("msg_describe"), &box_};
    }
    return {main_.FindControl(name), &main_};
  }

  std::vector<std::string> FileProblems(int index);
  std::vector<std::string> RenderProblems(int index);

  ui::Window main_;
  ui::Window box_;
  ParsedFile english_;
};

// What is wrong with one language file: keys, formats, mark-up, the product name.
std::vector<std::string> LanguageFilesTest::FileProblems(int index) {
  std::vector<std::string> problems;
  const std::string file = Info(index).fileName;
  const ParsedFile lang = Load(index);
  // An absent or unparsable file returns with only that one problem, because nothing after it can
  // be compared; an unparsable file is not also reported for its byte-order mark.
  if (!lang.present) return {file + " is not in the skin"};
  // rfind at position 0 is a prefix test: the bytes must begin with the three byte-order-mark
  // bytes.
  if (lang.bytes.rfind("\xEF\xBB\xBF", 0) != 0) problems.push_back(file + " does not start with a UTF-8 byte-order mark");
  if (!lang.parsed) return {file + " does not parse as a layout file"};
  for (const std::string& name : lang.notLabels) problems.push_back(file + ": " + name + " is not a Label");
  for (const char* pageName : kPages) {
    auto page = lang.pages.find(pageName);
    if (page == lang.pages.end()) {
      problems.push_back(file + " has no " + pageName);
      continue;
    }
    // A repeated key keeps its first text here, and later copies are reported as "twice". Because
    // the window applies labels last to first, the first text is also the one it shows.
    std::map<std::string, std::string> texts;
    for (const auto& [key, text] : page->second)
      if (!texts.emplace(key, text).second) problems.push_back(file + ": " + pageName + " has " + key + " twice");
    // SetUp asserted that English has both pages, so this lookup always finds one.
    const Page& englishPage = english_.pages[pageName];
    const std::map<std::string, std::string> englishTexts(englishPage.begin(), englishPage.end());
    for (const auto& [key, text] : texts)
      if (!englishTexts.count(key)) problems.push_back(file + ": " + pageName + " has " + key + ", which English has not");
    // For each English key: it must be present, empty exactly when English is empty, and have the
    // same conversions, the same marks, no stray brace and the product name where English names
    // it.
    for (const auto& [key, englishText] : englishTexts) {
      const std::string where = file + ": " + pageName + "/" + key;
      auto it = texts.find(key);
      if (it == texts.end()) {
        problems.push_back(where + " is missing");
        continue;
      }
      const std::string& text = it->second;
      if (text.empty() && !englishText.empty()) problems.push_back(where + " is empty; English has \"" + englishText + "\"");
      if (!text.empty() && englishText.empty()) problems.push_back(where + " must stay empty, as in English");
      // ConversionsOf joins the conversions in order, so order matters here, unlike the marks. For
      // example "Space available : %dGB" gives "%d" against English "%.1f", as in the slip test.
      if (ConversionsOf(text) != ConversionsOf(englishText))
        problems.push_back(where + " has the printf conversions \"" + ConversionsOf(text) + "\"; English has \"" +
                           ConversionsOf(englishText) + "\"");
      if (MarksOf(text) != MarksOf(englishText)) problems.push_back(where + ": its mark-up differs from English");
      // A brace left in the plain text after ParseMarkup is one it did not take as a mark; the
      // slip test's "Done {b}" trips this.
      if (ui::ParseMarkup(text).plain.find_first_of("{}") != std::string::npos)
        problems.push_back(where + " has a brace that is not a mark");
      // Only texts whose English names the product must name it; the check is a plain substring
      // match.
      if (englishText.find("Brindle") != std::string::npos && text.find("Brindle") == std::string::npos)
        problems.push_back(where + " lacks the product name \"Brindle\"");
    }
  }
  return problems;
}

// What does not draw: characters without a glyph, and captions wider or texts taller than
// the controls that show them.
std::vector<std::string> LanguageFilesTest::RenderProblems(int index) {
  // Captions drawn on one line, with the margin they need inside their control.
  static const std::map<std::string, int> kOneLine = {
      {"install_btn", 8}, {"start_app", 8},    {"retry_btn", 8},   {"browser_btn", 8},     {"install_minbtn", 8},
      {"install_setting", 0}, {"license_link", 0}, {"YesText", 8}, {"NoText", 8},      {"ReplaceText", 8},
      {"CancelText", 8},  {"ConfirmText", 8},  {"OkButtonText", 8}};
  std::vector<std::string> problems;
  const std::string file = Info(index).fileName;
  const ParsedFile lang = Load(index);
  // Only the pages the file has are measured, keys in file order, so a duplicate is measured each
  // time it appears.
  for (const auto& [pageName, keys] : lang.pages) {
    for (const auto& [key, text] : keys) {
      if (text.empty()) continue;
      const std::string where = file + ": " + pageName + "/" + key;
      auto [control, window] = Shown(pageName, key);
      ui::TextStyle style;
      // With no control, font -1 is passed, and the text is still measured so that glyphs are
      // counted.
      style.font = control ? control->Font() : -1;
      style.markup = true;
      int unknown = 0;
      // Width 0 gives the unwrapped one-line size; `unknown` counts the characters no font can
      // draw.
      const ui::Size line = ui::TextBlock::Measure(text, style, window->Fonts(), 0, &unknown);
      if (unknown) problems.push_back(where + ": " + std::to_string(unknown) + " characters without a glyph");
      if (!control) continue;
      // Prefers the laid-out width; a hidden control or one with zero width falls back to its
      // fixed width.
      const int width =
          control->IsShown() && control->GetRect().Width() > 0 ? control->GetRect().Width() : control->FixedWidth();
      auto oneLine = kOneLine.find(key);
      if (oneLine != kOneLine.end()) {
        // Example: a button 100 px wide with margin 8 holds 92 px, so a caption measuring 93 px is
        // reported.
        if (line.width > width - oneLine->second)
          problems.push_back(where + " is " + std::to_string(line.width) + " px wide on one line; its control holds " +
                             std::to_string(width - oneLine->second));
      } else if (key == "text_fail_advice" || control->Name() == "msg_describe") {
        // Wrapping texts in boxes of fixed height: the advice under the failure line (its row
        // leaves 46 px), and the message box's description.
        const int height = key == "text_fail_advice" ? 46 : control->FixedHeight();
        // Measured again, wrapped at the control's width; only the height is compared with the
        // box.
        const int wrapped = ui::TextBlock::Measure(text, style, window->Fonts(), width).height;
        if (wrapped > height)
          problems.push_back(where + " takes " + std::to_string(wrapped) + " px at " + std::to_string(width) +
                             " px wide; its box holds " + std::to_string(height));
      }
    }
  }
  return problems;
}

// Puts each problem on its own indented line for the failure message; an empty list gives "".
std::string Lines(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += "\n  " + p;
  return out;
}

// English is checked too; compared with itself, only its byte-order mark, labels and drawing can
// fail. EXPECT rather than ASSERT lets every file's problems be reported in one run.
TEST_F(LanguageFilesTest, EveryLanguageFileIsCompleteAndDrawsInItsControls) {
  for (int index = 0; index < kLanguageCount; ++index) {
    const std::vector<std::string> problems = FileProblems(index);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
    const std::vector<std::string> drawing = RenderProblems(index);
    EXPECT_TRUE(drawing.empty()) << Lines(drawing);
  }
}

// The checks above on a file with one slip of each kind.
TEST_F(LanguageFilesTest, EachKindOfSlipIsNamedWithItsFileAndKey) {
  // Starts from the English file, so only the injected slips can fail, and writes the result over
  // the German entry through the overlay.
  std::string english;
  ASSERT_TRUE(ui::Resources().Read(LanguageEntry(kEnglish), &english));
  std::string broken = english.substr(3);  // no byte-order mark
  auto replace = [&broken](const std::string& from, const std::string& to) {
    const size_t at = broken.find(from);
    // An ASSERT inside the lambda ends only the lambda; the failure is still recorded if a
    // replaced text is not found.
    ASSERT_NE(at, std::string::npos) << from;
    broken.replace(at, from.size(), to);
  };
  // One slip each: a %d conversion, a renamed key (giving both an unknown key and a missing one),
  // license_link without {a}{/a}, finish_label without the product name, a non-mark brace in a
  // text English leaves empty, an over-long install_btn caption, and a character with no glyph.
  replace("Space available : %.1fGB", "Space available : %dGB");
  replace("<Label name=\"browser_btn\" text=\"Browse\"/>", "<Label name=\"browse_btn\" text=\"Browse\"/>");
  replace("{a}{u}{c #000001}Brindle License Agreement{/c}{/u}{/a}", "{u}{c #000001}Licence{/c}{/u}");
  replace("Brindle has been installed", "It has been installed");
  replace("<Label name=\"FinshDesText\" text=\"\"/>", "<Label name=\"FinshDesText\" text=\"Done {b}\"/>");
  replace("text=\"Install\"/>", "text=\"Install this program on the computer now\"/>");
  replace("text=\"Yes\"/>", "text=\"Yes \xEE\x80\x80\"/>");
  resources_->Put("language/language_german.xml", broken);

  // Index 4 reads the German entry put above. The install_btn line is matched only up to "is ",
  // because its pixel numbers depend on the fonts.
  const std::string all = Lines(FileProblems(4)) + Lines(RenderProblems(4));
  for (const char* expected : {
           "language_german.xml does not start with a UTF-8 byte-order mark",
           "language_german.xml: install_page has browse_btn, which English has not",
           "language_german.xml: install_page/browser_btn is missing",
           "language_german.xml: install_page/space_free has the printf conversions \"%d\"; English has \"%.1f\"",
           "language_german.xml: install_page/license_link: its mark-up differs from English",
           "language_german.xml: install_page/finish_label lacks the product name \"Brindle\"",
           "language_german.xml: message_page/FinshDesText must stay empty, as in English",
           "language_german.xml: message_page/FinshDesText has a brace that is not a mark",
           "language_german.xml: install_page/install_btn is ",
           "language_german.xml: message_page/YesText: 1 characters without a glyph",
       })
    EXPECT_NE(all.find(expected), std::string::npos) << "not reported: " << expected << "\nreported:" << all;
}

}  // namespace
}  // namespace language
