// CPU cost of the installer's animations against simply repainting the same window at the
// same rate, in this process (bench/ui-bench runs it and writes the table):
//
//   brindle_ui_bench headless [repeats]   the drawing work alone, on the test clock: every
//                                          tick is followed by the repaint a display would ask
//   brindle_ui_bench gtk [repeats]         the real windows under GTK (DISPLAY must be set),
//                                          paced on the real clock, X traffic included
//
// Cases: one slide of the carousel (25 steps at 50 ms; the first slide of a code also cuts
// its step images) against 25 full repaints of the main window; one second of the waiting
// window's animation (20 frames; the first second also decodes them) against 20 full
// repaints of it; and (gtk) one second of the installing page idle between slides against
// one full repaint per second. Prints one line per case: name, median CPU ms of the case, median CPU
// ms of the reference.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "log/Log.h"
#include "resources/SkinArchive.h"
#include "ui/host/GtkHost.h"
#include "ui/host/HeadlessHost.h"
#include "ui/toolkit/ArchiveResourceProvider.h"
#include "ui/toolkit/Option.h"
#include "ui/toolkit/TabLayout.h"
#include "ui/toolkit/Window.h"
#include "window/carousel/Carousel.h"
#include "window/launch/CAlientWnd.h"

namespace {

double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Measure(const std::function<void()>& work) {
  double start = CpuMs();
  work();
  return CpuMs() - start;
}

class Bench {
 public:
  // `anchor` carries the timers that wake the real-clock loop when a pause is over.
  Bench(ui::Host& host, ui::Window& anchor, bool virtualClock) : host_(host), anchor_(anchor), virtual_(virtualClock) {}

  // Lets `ms` pass on the host's clock, running what falls due. On the test clock each tick
  // of `window`'s timers is followed by the repaint a display would ask for.
  void Pass(int64_t ms, ui::Window* painted = nullptr) {
    if (virtual_) {
      auto& headless = static_cast<ui::HeadlessHost&>(host_);
      for (int64_t t = 0; t < ms; t += 50) {
        headless.AdvanceClock(std::min<int64_t>(50, ms - t));
        if (painted) painted->Render();
      }
      return;
    }
    bool over = false;
    anchor_.SetTimer(kPauseTimer, static_cast<int>(ms), [&] { over = true; });
    host_.RunUntil([&] { return over; });
    anchor_.KillTimer(kPauseTimer);
  }

  // On the real clock, lets the display draw what the work asked for (a draw comes after
  // the tick that invalidated), so that it is counted with that work and not the next.
  void Settle() {
    if (!virtual_) Pass(40);
  }

  // Repaints the whole window every 50 ms for `ticks` ticks.
  void Repaint(ui::Window& window, int ticks, int periodMs = 50) {
    int done = 0;
    window.SetTimer(9001, periodMs, [&] {
      window.Invalidate();
      if (virtual_) window.Render();
      ++done;
    });
    while (done < ticks) Pass(periodMs);
    window.KillTimer(9001);
    Settle();
  }

  static constexpr int kPauseTimer = 9002;
  ui::Host& host_;
  ui::Window& anchor_;
  bool virtual_;
};

int Run(ui::Host& host, bool virtualClock, int repeats) {
  ui::Window main;
  if (!main.Create(nullptr, "InstallMainWnd.xml", "QZ_UI_Frame_bench", "Brindle")) return 1;
  Bench bench(host, main, virtualClock);
  main.Find<ui::TabLayout>("main_tablayout")->SelectItem(1);
  main.ResizeClient(650, 360);
  main.CenterWindow();
  main.ShowWindow(true);
  bench.Pass(300, &main);  // shown and painted once
  wnd::Carousel carousel(main);
  carousel.Start(0, 1);
  main.KillTimer(wnd::Carousel::kTimer);  // the bench picks the slides itself
  auto slideTo = [&](int frame) {
    ui::Option* dot = carousel.Dots()[frame - 1];
    dot->Selected(true, false);
    carousel.DotSelected(dot);
    while (carousel.Animator()->IsSliding()) bench.Pass(wnd::CarouselAnimator::kStepMs);
    main.KillTimer(wnd::Carousel::kTimer);
    bench.Settle();
  };
  double cold = Measure([&] { slideTo(2); });
  std::vector<double> slides, repaints, idle, idleReference;
  for (int i = 0; i < repeats; ++i) {
    slides.push_back(Measure([&] { slideTo(i % 2 == 0 ? 1 : 2); }));
    repaints.push_back(Measure([&] { bench.Repaint(main, wnd::CarouselAnimator::kSteps); }));
  }
  if (!virtualClock) {
    main.SetTimer(wnd::Carousel::kTimer, wnd::Carousel::kPeriodMs);
    for (int i = 0; i < std::max(3, repeats / 3); ++i) {
      idle.push_back(Measure([&] {
        bench.Pass(1000);
        bench.Settle();
      }));
      idleReference.push_back(Measure([&] { bench.Repaint(main, 1, 1000); }));
    }
  }
  main.ShowWindow(false);

  std::vector<double> firstSecond, animation, animationReference;
  for (int i = 0; i < repeats; ++i) {
    auto* waiting = new wnd::CAlientWnd(1, "\"/bin/true\"", "Brindle", 3600, 0,
                                        [](const std::string&, int) { return 0; });
    if (!waiting->CreateWnd()) return 1;
    waiting->CenterWindow();
    waiting->ShowWindow(true);
    // The first loop decodes the 21 frames; later loops find them in the image cache.
    firstSecond.push_back(Measure([&] { bench.Pass(1050, waiting); }));
    animation.push_back(Measure([&] {
      bench.Pass(1000, waiting);
      bench.Settle();
    }));
    waiting->KillTimer(wnd::CAlientWnd::kFrameTimer);
    animationReference.push_back(Measure([&] { bench.Repaint(*waiting, 20); }));
    waiting->Close(0);
    bench.Pass(50);
  }

  std::printf("slide_first %.2f %.2f\n", cold, Median(repaints));
  std::printf("slide %.2f %.2f\n", Median(slides), Median(repaints));
  std::printf("waiting_first_second %.2f %.2f\n", Median(firstSecond), Median(animationReference));
  std::printf("waiting_second %.2f %.2f\n", Median(animation), Median(animationReference));
  if (!virtualClock) std::printf("idle_second %.2f %.2f\n", Median(idle), Median(idleReference));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "headless";
  int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  const resources::SkinArchive* archive = resources::SkinArchive::Embedded();
  if (!archive) return 1;
  ui::SetResources(std::make_shared<ui::ArchiveResourceProvider>(*archive));
  if (mode == "headless") {
    ui::HeadlessHost host;
    ui::SetCurrentHost(&host);
    return Run(host, true, repeats);
  }
  if (mode == "gtk") {
    std::unique_ptr<ui::GtkHost> host = ui::GtkHost::Create();
    if (!host) {
      std::fprintf(stderr, "no display\n");
      return 1;
    }
    ui::SetCurrentHost(host.get());
    return Run(*host, false, repeats);
  }
  std::fprintf(stderr, "usage: %s headless|gtk [repeats]\n", argv[0]);
  return 2;
}
