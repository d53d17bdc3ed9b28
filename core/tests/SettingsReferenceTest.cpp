// The README's settings reference against the settings the code declares. This binary links
// every library of the tree whole, so every SettingKey defined anywhere has joined
// DeclaredSettings() before the tests run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/DeclaredSettings.h"
#include "testsupport/Sandbox.h"
#include "util/Strings.h"

namespace core {
namespace {

// The heading must sit on a line of its own with a newline before it, because ReferenceRows
// searches for "\n" + kHeading + "\n". A heading on the README's first line, or one with text
// after it, is therefore not found.
constexpr const char* kHeading = "## Settings reference";

// One decoded table row. The section loses its backticks and square brackets, the key and default
// lose their backticks, and the meaning is only trimmed.
struct Row {
  std::string section, key, defaultValue, meaning;
};

// A declared setting as plain text (a SettingKey made here would join the list under test).
struct Declared {
  std::string section, key, defaultValue;
};

// The cells of a table line: split at "|" not escaped by "\", "\|" read as "|".
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  // The loop starts at 1 so the line's leading "|" opens no empty cell. Each later unescaped "|"
  // closes the cell before it, and text after the last "|" is dropped. Example: "| a | b\|c |"
  // gives {"a", "b|c"}.
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.push_back(util::Trim(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// "`text`" -> text; anything else as it is.
std::string CodeSpan(const std::string& cell) {
  // Cells has already trimmed the cell, so blanks inside the backticks survive. For example, "`
  // /SOURCE=`" gives " /SOURCE=" with its leading space, and that space is what the
  // default-differs case relies on.
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') return cell.substr(1, cell.size() - 2);
  return cell;
}

// The first table under the heading, up to the next heading. Problems with the table itself
// (a row of the wrong shape) go to `problems`.
std::vector<Row> ReferenceRows(const std::string& readme, std::vector<std::string>* problems) {
  std::vector<Row> rows;
  const size_t at = readme.find(std::string("\n") + kHeading + "\n");
  if (at == std::string::npos) {
    problems->push_back(std::string("no \"") + kHeading + "\" heading");
    return rows;
  }
  // The split starts at the heading line itself, which is why the loop below begins at 1.
  std::vector<std::string> lines = util::Split(readme.substr(at + 1), '\n');
  bool inTable = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string line = util::Trim(lines[i]);
    // After trimming, any line starting with "#" ends the search, even one that comes before any
    // table.
    if (line.rfind("#", 0) == 0) break;
    // Prose and blank lines before the table are skipped. The first non-table line after it ends
    // the table, so only the first table under the heading is read.
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      continue;
    }
    const bool first = !inTable;
    inTable = true;
    // The first "|" line is taken as the header, and any later line containing "---" is taken as
    // the rule; both are skipped.
    if (first || line.find("---") != std::string::npos) continue;  // the head and its rule
    const std::vector<std::string> cells = Cells(line);
    // A row must split into exactly four cells. Anything else is reported with the whole line and
    // yields no Row.
    if (cells.size() != 4) {
      problems->push_back("a row without section, key, default and meaning: " + line);
      continue;
    }
    std::string section = CodeSpan(cells[0]);
    // The section may also be written in its INI form, "[Telemetry]". The brackets are removed
    // after the backticks.
    if (section.size() >= 2 && section.front() == '[' && section.back() == ']')
      section = section.substr(1, section.size() - 2);
    rows.push_back({section, CodeSpan(cells[1]), CodeSpan(cells[2]), cells[3]});
  }
  // This is reached only when the heading was found, so a missing heading gives just the one
  // message above.
  if (rows.empty()) problems->push_back("no table of settings under the heading");
  return rows;
}

// The same text serves as the problem messages' spelling and, lower-cased, as the map key, so
// matching ignores ASCII case.
std::string Name(const std::string& section, const std::string& key) { return "[" + section + "] " + key; }

// Everything that keeps the reference from being true, one line each.
std::vector<std::string> Compare(const std::string& readme, const std::vector<Declared>& declared) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> code;  // case-blind "[section] key" -> default
  for (const Declared& key : declared) {
    const std::string id = util::ToLowerAscii(Name(key.section, key.key));
    // The first declaration keeps its default. The message quotes the first default, then the
    // second, spelled as in the later declaration.
    auto [known, added] = code.emplace(id, key.defaultValue);
    if (!added) problems.push_back(Name(key.section, key.key) + " is declared twice, with defaults \"" +
                                   known->second + "\" and \"" + key.defaultValue + "\"");
  }
  std::map<std::string, Row> documented;
  // ReferenceRows appends its own problems first, so table-shape messages come before row
  // messages.
  for (const Row& row : ReferenceRows(readme, &problems)) {
    const std::string id = util::ToLowerAscii(Name(row.section, row.key));
    // A row listed twice is still checked below for its meaning and default.
    if (!documented.emplace(id, row).second) problems.push_back(Name(row.section, row.key) + " is listed twice");
    if (row.meaning.empty()) problems.push_back(Name(row.section, row.key) + " has no meaning given");
    // The default is compared exactly, with case and blanks included.
    auto declaredDefault = code.find(id);
    if (declaredDefault == code.end())
      problems.push_back(Name(row.section, row.key) + " is listed but no code declares it");
    else if (declaredDefault->second != row.defaultValue)
      problems.push_back(Name(row.section, row.key) + " is listed with default \"" + row.defaultValue +
                         "\"; the code's is \"" + declaredDefault->second + "\"");
  }
  // This pass walks `declared` in order, so missing-setting messages follow declaration order.
  for (const Declared& key : declared)
    if (!documented.count(util::ToLowerAscii(Name(key.section, key.key))))
      problems.push_back(Name(key.section, key.key) + " (default \"" + key.defaultValue +
                         "\") is missing from the README");
  return problems;
}

// Joining the problems lets one failed comparison against "" print every problem, each on its own
// line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(SettingsReferenceTest, TheReadmeListsEveryDeclaredSettingWithItsDefaultAndNothingElse) {
  std::vector<Declared> declared;
  for (const SettingKey& key : DeclaredSettings()) declared.push_back({key.section, key.name, key.compiledDefault});
  // The switches, a platform location and a compiled default of a subsystem are there: the
  // whole tree is linked.
  auto has = [&](const char* section, const char* name) {
    return std::any_of(declared.begin(), declared.end(),
                       [&](const Declared& key) { return key.section == section && key.key == name; });
  };
  EXPECT_TRUE(has("Settings", "AutoRun"));
  EXPECT_TRUE(has("Platform", "RegistryDir"));
  EXPECT_TRUE(has("Telemetry", "CollectorUrl"));
  // BRINDLE_SOURCE_DIR must expand to a string literal, since it is joined to the file name at
  // compile time.
  const std::string readme = testsupport::ReadFile(BRINDLE_SOURCE_DIR "/README.md");
  // An empty text would only show up as the missing-heading problem; stopping here names the real
  // cause.
  ASSERT_FALSE(readme.empty());
  EXPECT_EQ(Joined(Compare(readme, declared)), "");
}

TEST(SettingsReferenceTest, AReferenceThatDriftsFromTheCodeIsCaught) {
  // The three settings cover an empty default, a default containing "|" (written "\|" in the
  // table), and a default with a leading blank.
  const std::vector<Declared> declared = {{"Network", "CaBundle", ""},
                                            {"Telemetry", "ChannelTable", "2=Search|by;54=CN"},
                                            {"Install", "SetupExtraSwitch", " /SOURCE="}};
  const std::string head = std::string("# Brindle\n\n") + kHeading +
                           "\n\nText.\n\n| section | key | default | meaning |\n|---|---|---|---|\n";
  const std::string network = "| `Network` | `CaBundle` | | extra roots |\n";
  const std::string channels = "| `[Telemetry]` | `ChannelTable` | `2=Search\\|by;54=CN` | channel rows |\n";
  const std::string setup = "| `Install` | `SetupExtraSwitch` | ` /SOURCE=` | switch |\n";
  struct Case {
    const char* what;
    std::string table;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"true", network + channels + setup, {}},
      {"a setting missing", network + setup,
       {"[Telemetry] ChannelTable (default \"2=Search|by;54=CN\") is missing from the README"}},
      {"a setting that does not exist", network + channels + setup + "| `Network` | `Proxy` | | a proxy |\n",
       {"[Network] Proxy is listed but no code declares it"}},
      {"a default that differs", network + channels + "| `Install` | `SetupExtraSwitch` | `/SOURCE=` | switch |\n",
       {"[Install] SetupExtraSwitch is listed with default \"/SOURCE=\"; the code's is \" /SOURCE=\""}},
      {"a row without meaning", network + channels + "| `Install` | `SetupExtraSwitch` | ` /SOURCE=` | |\n",
       {"[Install] SetupExtraSwitch has no meaning given"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The "## Next" heading ends the search, so its two-cell table is never read as a malformed
    // row.
    EXPECT_EQ(Compare(head + c.table + "\n## Next\n\n| a | b |\n", declared), c.problems);
  }
  // Without the heading, ReferenceRows returns before its empty-table check. The heading message
  // therefore comes first, followed by one missing-from-README line per declared setting.
  EXPECT_EQ(Compare("# Brindle\n", declared).front(), std::string("no \"") + kHeading + "\" heading");
  std::vector<Declared> twice = declared;
  // This entry differs from CaBundle only in case, so it collides in the lower-cased map. Because
  // the documented row matches that key, no missing line is reported for it.
  twice.push_back({"network", "cabundle", "/etc/ca.pem"});
  EXPECT_EQ(Compare(head + network + channels + setup, twice),
            std::vector<std::string>{"[network] cabundle is declared twice, with defaults \"\" and \"/etc/ca.pem\""});
}

}  // namespace
}  // namespace core
