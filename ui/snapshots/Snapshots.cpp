// Renders the skin's windows on the headless host into PNG files, for the documentation:
//   brindle_ui_snapshots <output folder> [--all]
// main_window.png: the welcome page expanded to 560 px with the settings panel;
// message_box.png: the cancel question. --all adds the licence panel and the installing page.
#include <cstdio>
#include <memory>
#include <string>

#include "log/Log.h"
#include "resources/SkinArchive.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Edit.h"
#include "ui/toolkit/LayoutReader.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/TabLayout.h"
#include "ui/toolkit/Window.h"

namespace {

// The English texts of the language file, as the main window applies them.
void ApplyEnglish(ui::Window& window) {
  ui::LayoutDocument language;
  // Uses the current resource provider; if the file cannot be read, the window keeps its layout
  // texts. Each child of install_page copies its text to the window control of the same name,
  // except the three names listed.
  if (!ui::LayoutReader(ui::Resources()).Read("language\\language_english.xml", &language)) return;
  ui::Control* page = language.Find("install_page");
  if (!page || !page->AsContainer()) return;
  for (auto& label : page->AsContainer()->Children()) {
    if (ui::Control* target = window.FindControl(label->Name())) {
      if (label->Name() != "install_label" && label->Name() != "space_need" && label->Name() != "space_free")
        target->SetText(label->GetText());
    }
  }
}

std::string MessageText(const char* key) {
  ui::LayoutDocument language;
  // Each call reads and parses the language file again; the result is empty when the file or the
  // key is missing.
  if (!ui::LayoutReader(ui::Resources()).Read("language/language_english.xml", &language)) return "";
  ui::Control* c = language.Find(key);
  return c ? c->GetText() : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [--all]\n", argv[0]);
    return 2;
  }
  logging::ConfigureConsoleLog();
  std::string out = argv[1];
  bool all = argc > 2 && std::string(argv[2]) == "--all";
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  if (!archive) return 1;
  // The resources and the host must be installed before any window is created, because Create
  // loads its layout through them.
  ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*archive));
  ui::HeadlessHost host;
  ui::SetCurrentHost(&host);

  ui::Window main;
  if (!main.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle")) return 1;
  ApplyEnglish(main);
  // As the window starts: no failure shown yet.
  for (const char* name : {"text_fail_retry", "text_fail_advice", "img_warning"}) main.FindControl(name)->SetVisible(false);
  main.Find<ui::Edit>("install_file_path_edit")->SetText("/opt/Brindle");
  int failures = 0;
  if (!host.Snapshot(main, out + "/main_window.png")) ++failures;

  if (all) {
    // The first click opens the language list for the snapshot and the second closes it again.
    host.Click(main, "language_combox");
    if (!host.Snapshot(main, out + "/main_window_languages.png")) ++failures;
    host.Click(main, "language_combox");
    main.Find<ui::TabLayout>("set_layout")->SelectItem(0);
    main.FindControl("license_text")->SetText(main.FindControl("license_english")->GetText());
    // The licence layout gets a fixed height of 1370 + 170 = 1540 px for the licence snapshot.
    main.FindControl("license_text_layout")->SetFixedHeight(1370 + 170);
    if (!host.Snapshot(main, out + "/main_window_licence.png")) ++failures;
    // Switching to page 1 of main_tablayout gives the installing page, with the progress at 42 to
    // match the 42% in its label.
    main.Find<ui::TabLayout>("main_tablayout")->SelectItem(1);
    main.Find<ui::Progress>("install_progress")->SetValue(42);
    main.FindControl("install_label")
        ->SetText("{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #000001}42%{/c}{/f}{f 4}{c #000000} "
                  "completed.{/c}{/f}");
    main.FindControl("image_play_option1")->SetVisible(true);
    // The installing page is snapshotted at 650 x 360, the size of its background image.
    main.ResizeClient(650, 360);
    if (!host.Snapshot(main, out + "/main_window_installing.png")) ++failures;
  }

  ui::Window box;
  // The message box is created with the main window as its parent.
  if (!box.Create(&main, "MessageBox.xml", "MESSAGEBOX_UI_Frame", "MSGUIDemo")) return 1;
  box.FindControl("msg_describe")->SetText(MessageText("CancelDesText"));
  box.FindControl("btn_yes")->SetText(MessageText("YesText"));
  box.FindControl("btn_no")->SetText(MessageText("NoText"));
  box.FindControl("iconimage")->SetBkImage("skin\\message_help.png");
  if (!host.Snapshot(box, out + "/message_box.png")) ++failures;

  if (all) {
    ui::Window waiting;
    // If the waiting window cannot be created, its snapshot is skipped without being counted as a
    // failure.
    if (waiting.Create(nullptr, "transWnd.xml", "CALIENTWND_UI_Frame", "Brindle")) {
      waiting.FindControl("foreImage")->SetBkImage("skin/gif/bg05.png");
      if (!host.Snapshot(waiting, out + "/waiting_window.png")) ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
