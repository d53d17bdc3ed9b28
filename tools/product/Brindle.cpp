// Brindle: the demo product that the setup package installs and the installer starts.
// It proves it was started by writing a marker file, $BRINDLE_PRODUCT_MARKER or else
// "Brindle.started" beside itself, holding its process id, its HOME and its arguments (the
// file's owner tells as which user it ran). With a display it
// shows a small window until closed ($BRINDLE_PRODUCT_WINDOW_SECONDS closes it by itself;
// $BRINDLE_PRODUCT_NO_WINDOW skips it); without one it exits at once.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Platform.h"

namespace {

std::string MarkerPath() {
  if (const char* path = std::getenv("BRINDLE_PRODUCT_MARKER"); path && *path) return path;
  std::string exe = platform::Platform::Current().OwnExecutablePath();
  return std::filesystem::path(exe).parent_path().string() + "/Brindle.started";
}

// Tests read the marker as soon as it exists: it appears whole, by a rename.
bool WriteMarker(int argc, char** argv) {
  const std::string path = MarkerPath();
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << "started pid=" << platform::Platform::Current().OwnPid() << "\n";
    const char* home = std::getenv("HOME");
    out << "home=" << (home ? home : "") << "\n";
    for (int i = 1; i < argc; ++i) out << "arg=" << argv[i] << "\n";
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(part, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (!WriteMarker(argc, argv)) return 1;
  if (std::getenv("BRINDLE_PRODUCT_NO_WINDOW") || !gtk_init_check(&argc, &argv)) return 0;
  // The installer starts the product and leaves; a window that stays open must not hold the
  // installer's output streams (a test runner would wait on them until the window closes).
  std::freopen("/dev/null", "w", stdout);
  std::freopen("/dev/null", "w", stderr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Brindle");
  gtk_window_set_default_size(GTK_WINDOW(window), 360, 160);
  gtk_container_add(GTK_CONTAINER(window), gtk_label_new("Brindle is installed and running."));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (const char* seconds = std::getenv("BRINDLE_PRODUCT_WINDOW_SECONDS")) {
    g_timeout_add_seconds(static_cast<guint>(std::atoi(seconds)), [](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
