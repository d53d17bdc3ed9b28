// Pictures of the main window in several languages, rendered on the headless host:
//   brindle_language_snapshots <output folder> [language index...]
// For each language: <code>_settings.png (welcome page, settings panel open) and
// <code>_licence.png (the licence panel). Without indexes: English, Japanese, simplified
// Chinese, Arabic, Russian, Hindi and Korean.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "language/LanguageTable.h"
#include "language/WindowLanguage.h"
#include "log/Log.h"
#include "resources/SkinArchive.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Combo.h"
#include "ui/toolkit/Edit.h"
#include "ui/toolkit/TabLayout.h"
#include "ui/toolkit/Window.h"

namespace {

// File names of the pictures, by language index.
const char* const kCodes[language::kLanguageCount] = {"en", "ja", "zh-cn", "es", "de", "fr", "ru",
                                                      "pt", "ar", "it", "zh-tw", "ko", "nl", "id",
                                                      "tr", "hi", "th", "ms", "sv", "cs"};

bool Shoot(ui::HeadlessHost& host, int index, const std::string& out) {
  ui::Window main;
  if (!main.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle")) return false;
  // As the window starts: no failure shown, the default folder in the path box.
  for (const char* name : {"text_fail_retry", "text_fail_advice", "img_warning"}) main.FindControl(name)->SetVisible(false);
  main.Find<ui::Edit>("install_file_path_edit")->SetText("/opt/Brindle");
  main.FindControl("ProductSize")->SetText("2.3M");
  main.Find<ui::Combo>("language_combox")->SelectItem(index);
  language::WindowLanguage language(main);
  language.Apply(index, 683);
  language.ShowFreeSpace(42.5f);
  main.ResizeClient(650, 560);
  auto* panel = main.Find<ui::TabLayout>("set_layout");
  const std::string base = out + "/" + kCodes[index];
  panel->SelectItem(1);
  bool ok = host.Snapshot(main, base + "_settings.png");
  panel->SelectItem(0);
  ok = host.Snapshot(main, base + "_licence.png") && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [language index...]\n", argv[0]);
    return 2;
  }
  logging::ConfigureConsoleLog();
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  if (!archive) return 1;
  ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*archive));
  ui::HeadlessHost host;
  ui::SetCurrentHost(&host);
  std::vector<int> indexes;
  for (int i = 2; i < argc; ++i) indexes.push_back(std::atoi(argv[i]));
  if (indexes.empty()) indexes = {0, 1, 2, 8, 6, 15, 11};
  int failures = 0;
  for (int index : indexes) {
    if (index < 0 || index >= language::kLanguageCount || !Shoot(host, index, argv[1])) {
      std::fprintf(stderr, "language %d: no picture\n", index);
      ++failures;
    }
  }
  ui::SetCurrentHost(nullptr);
  return failures == 0 ? 0 : 1;
}
