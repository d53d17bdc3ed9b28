// Pictures of the installer's message boxes, carousel and waiting window for the
// documentation, rendered on the headless host from the embedded skin:
//   brindle_window_snapshots <output folder>
// message_box_<kind>_<name>.png for every kind in English; the cancel question and an error
// box in Arabic and Japanese; carousel_frame_1..3.png, carousel_mid_slide.png (step 12 of
// the slide from frame 1 to frame 2); waiting_window.png.
#include <cstdio>
#include <memory>
#include <string>

#include "language/LanguageText.h"
#include "log/Log.h"
#include "resources/SkinArchive.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Option.h"
#include "ui/toolkit/Progress.h"
#include "ui/toolkit/TabLayout.h"
#include "ui/toolkit/Window.h"
#include "util/Strings.h"
#include "window/carousel/Carousel.h"
#include "window/launch/CAlientWnd.h"
#include "window/message/MessageBoxWnd.h"

namespace {

// Language indices passed to the message boxes, LanguageText and the carousel; only these three
// are used here.
constexpr int kEnglish = 0, kJapanese = 1, kArabic = 8;

// Indexed directly by message kind, so entry n must name kind n; the loop below runs kinds 0 to 13
// and needs all 14 entries.
const char* const kKindNames[] = {"replace", "blank", "cancel", "app_exist", "path_error", "framework_missing",
                                  "install_timeout", "md5_fail", "url_fail", "internet_fail", "internet_timeout",
                                  "no_space", "click_shortcut", "not_64bit"};

// The box is created without an owner and is deleted whether creation or the snapshot fails; false
// from either step reports the picture as not rendered.
bool SnapshotBox(ui::HeadlessHost& host, int kind, int language, const std::string& path) {
  auto* box = new wnd::MessageBoxWnd(kind, language);
  if (!box->CreateBox(nullptr)) {
    delete box;
    return false;
  }
  bool ok = host.Snapshot(*box, path);
  delete box;
  return ok;
}

// The installing page as the main window shows it, in English, 42 % done.
void InstallingPage(ui::Window& main) {
  // Tab index 1 is the installing page, drawn at the fixed 650 by 360 client size.
  main.Find<ui::TabLayout>("main_tablayout")->SelectItem(1);
  main.ResizeClient(650, 360);
  for (const char* key : {"anima_text_1", "anima_text_2", "anima_text_3", "install_minbtn"})
    main.FindControl(key)->SetText(language::LanguageText("install_page", key, kEnglish));
  main.Find<ui::Progress>("install_progress")->SetValue(42);
  // The 42% in this markup is written by hand, so it has to be changed together with the progress
  // value set above.
  main.FindControl("install_label")
      ->SetText("{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #000001}42%{/c}{/f}{f 4}{c #000000} "
                "completed.{/c}{/f}");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    // Exit code 2 for a usage error keeps it apart from 1, which means a window failed to render.
    return 2;
  }
  logging::ConfigureConsoleLog();
  const std::string out = argv[1];
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  if (!archive) return 1;
  // Resources and host are set before any window is created, so every window below draws from the
  // embedded skin on the headless host.
  ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*archive));
  ui::HeadlessHost host;
  ui::SetCurrentHost(&host);
  int failures = 0;
  // A failed snapshot is logged and counted without stopping the run, so one bad box still leaves
  // the other pictures written.
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) {
      std::fprintf(stderr, "cannot render %s\n", what.c_str());
      ++failures;
    }
  };

  for (int kind = 0; kind <= 13; ++kind) {
    // For example, kind 3 gives message_box_03_app_exist.png.
    std::string name = util::Format("message_box_%02d_%s.png", kind, kKindNames[kind]);
    check(SnapshotBox(host, kind, kEnglish, out + "/" + name), name);
  }
  for (auto [language, suffix] : {std::pair<int, const char*>{kArabic, "arabic"}, {kJapanese, "japanese"}}) {
    std::string cancel = std::string("message_box_cancel_") + suffix + ".png";
    std::string error = std::string("message_box_url_fail_") + suffix + ".png";
    check(SnapshotBox(host, static_cast<int>(wnd::EnumMsgType::Cancel), language, out + "/" + cancel), cancel);
    check(SnapshotBox(host, static_cast<int>(wnd::EnumMsgType::UrlFail), language, out + "/" + error), error);
  }

  ui::Window main;
  // Without the main window there is nothing for the carousel to attach to, so the run ends here.
  if (!main.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_683", "Brindle")) return 1;
  InstallingPage(main);
  wnd::Carousel carousel(main);
  carousel.Start(kEnglish, 1);
  // Frames count from 1 while Dots() counts from 0; after DotSelected starts the slide, the clock
  // advances steps - 1 times, so steps 12 gives 11 ticks.
  auto slideTo = [&](int frame, int steps) {
    ui::Option* dot = carousel.Dots()[frame - 1];
    dot->Selected(true, false);
    carousel.DotSelected(dot);
    for (int step = 1; step < steps; ++step) host.AdvanceClock(wnd::CarouselAnimator::kStepMs);
  };
  check(host.Snapshot(main, out + "/carousel_frame_1.png"), "carousel_frame_1");
  slideTo(2, 12);
  check(host.Snapshot(main, out + "/carousel_mid_slide.png"), "carousel_mid_slide");
  // Thirteen more ticks, so 24 have passed since the slide from frame 1 began when frame 2 is
  // captured.
  host.AdvanceClock(13 * wnd::CarouselAnimator::kStepMs);
  check(host.Snapshot(main, out + "/carousel_frame_2.png"), "carousel_frame_2");
  slideTo(3, wnd::CarouselAnimator::kSteps);
  check(host.Snapshot(main, out + "/carousel_frame_3.png"), "carousel_frame_3");

  // The callback given here always returns 0.
  auto* waiting = new wnd::CAlientWnd(1, "\"/bin/true\"", "Brindle", 3600, kEnglish,
                                      [](const std::string&, int) { return 0; });
  if (!waiting->CreateWnd()) return 1;
  // Seven frame intervals pass before the capture.
  host.AdvanceClock(7 * wnd::CAlientWnd::kFrameMs);
  check(host.Snapshot(*waiting, out + "/waiting_window.png"), "waiting_window");
  waiting->Close(0);
  // Lets the host run its pending work after the close before the program exits.
  host.RunPending();
  // The exit code is 0 only when every snapshot was rendered.
  return failures == 0 ? 0 : 1;
}
