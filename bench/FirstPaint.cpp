// brindle-first-paint: starts a GUI program on the current X display and reports, for its
// first window: the time from the start to the first painted frame (the first damage after
// which the window shows real content: at least 16 colours, i.e. text or pictures, not a
// cleared background), then its CPU use while idle over a period, and its peak RSS.
//
//   brindle-first-paint [--idle-seconds 10] [--timeout-seconds 30] -- PROGRAM [ARGS...]
//
// Prints one line: first_paint_ms=N idle_cpu_percent=X peak_rss_kib=N, then ends the
// program. Run it on a display without other windows appearing (the bench's own Xvfb).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat).
long long CpuTicks(int64_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return utime + stime;
}

long PeakRssKib(int64_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Distinct colours in the window's picture (stops counting at `enough`).
int Colours(Display* display, Window window, int enough) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 0;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  std::set<unsigned long> seen;
  for (int y = 0; y < attributes.height && static_cast<int>(seen.size()) < enough; y += 2)
    for (int x = 0; x < attributes.width && static_cast<int>(seen.size()) < enough; x += 2)
      seen.insert(XGetPixel(image, x, y));
  XDestroyImage(image);
  return static_cast<int>(seen.size());
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  int idleSeconds = 10, timeoutSeconds = 30, first = 1;
  for (; first < argc; ++first) {
    const std::string arg = argv[first];
    if (arg == "--") {
      ++first;
      break;
    }
    if (arg == "--idle-seconds" && first + 1 < argc) idleSeconds = std::atoi(argv[++first]);
    else if (arg == "--timeout-seconds" && first + 1 < argc) timeoutSeconds = std::atoi(argv[++first]);
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: brindle-first-paint [--idle-seconds N] [--timeout-seconds N] -- PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  int damageEvent = 0, damageError = 0;
  if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "brindle-first-paint: no X display with the DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);  // windows may go away between an event and a query
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  platform::SpawnRequest request;
  request.program = argv[first];
  for (int i = first + 1; i < argc; ++i) request.args.push_back(argv[i]);
  int error = 0;
  const Clock::time_point start = Clock::now();
  std::unique_ptr<platform::Process> child = platform::Platform::Current().Spawn(request, &error);
  if (!child) {
    std::fprintf(stderr, "brindle-first-paint: cannot start %s (%d)\n", argv[first], error);
    return 2;
  }

  double firstPaintMs = -1;
  std::vector<Damage> damages;
  while (firstPaintMs < 0 && MsSince(start) < timeoutSeconds * 1000.0) {
    if (!XPending(display)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      damages.push_back(XDamageCreate(display, event.xmap.window, XDamageReportNonEmpty));
    } else if (event.type == damageEvent + XDamageNotify) {
      auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
      XDamageSubtract(display, notify->damage, None, None);
      if (Colours(display, notify->drawable, 16) >= 16) firstPaintMs = MsSince(start);
    }
  }
  for (Damage d : damages) XDamageDestroy(display, d);
  XCloseDisplay(display);

  double idleCpu = -1;
  if (firstPaintMs >= 0) {
    // Let start-up work settle, then measure a quiet window.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long long before = CpuTicks(child->Pid());
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const long long after = CpuTicks(child->Pid());
    // /proc counts in USER_HZ ticks, 100 per second on Linux.
    if (before >= 0 && after >= 0) idleCpu = 100.0 * (after - before) / (idleSeconds * 100.0);
  }
  const long rss = PeakRssKib(child->Pid());
  child->Kill();
  child->Wait(5000);
  std::printf("first_paint_ms=%.1f idle_cpu_percent=%.2f peak_rss_kib=%ld\n", firstPaintMs, idleCpu, rss);
  return firstPaintMs >= 0 ? 0 : 1;
}
