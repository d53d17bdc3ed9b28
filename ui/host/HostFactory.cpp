/*
 * Picks the host at start-up: GTK when DISPLAY or WAYLAND_DISPLAY is set and non-empty and GTK can
 * open it, otherwise a headless host on the real clock.
 */
#include "ui/host/HostFactory.h"

#include <cstdlib>

#include "log/Log.h"
#include "ui/host/GtkHost.h"
#include "ui/host/HeadlessHost.h"

namespace ui {

std::unique_ptr<Host> CreateDefaultHost() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 && *x11) || (wayland && *wayland)) {
    // An empty variable counts as unset; a failed GTK start falls through to the headless host.
    if (std::unique_ptr<GtkHost> gtk = GtkHost::Create()) return gtk;
    LOG(INFO) << " toolkit: the display cannot be opened; running without windows";
  }
  return std::make_unique<HeadlessHost>(HeadlessHost::Clock::kReal);
}

}  // namespace ui
