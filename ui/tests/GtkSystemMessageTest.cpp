// The platform's plain system message on a real display (Xvfb in the test run): asked for from
// a worker thread, it shows as a GTK message dialog on the UI thread, holds the worker until
// a user (xdotool pressing Enter) dismisses it, and then lets it go on.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/Platform.h"
#include "ui/host/GtkHost.h"

namespace ui {
namespace {

struct DialogWatch {
  std::string text;
  bool modal = false;
  std::atomic<bool>* workerReturned = nullptr;
  bool workerHeldWhileShown = false;
  gint64 giveUpAt = 0;  // then the watch answers the dialog itself, so the test can end
  bool answeredByWatch = false;
};

// Runs inside GTK's loop, also the nested one of the dialog.
gboolean LookForDialog(gpointer data) {
  auto* watch = static_cast<DialogWatch*>(data);
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it; it = it->next) {
    if (!GTK_IS_MESSAGE_DIALOG(it->data) || !gtk_widget_get_visible(GTK_WIDGET(it->data))) continue;
    gchar* text = nullptr;
    g_object_get(it->data, "text", &text, nullptr);
    if (text) watch->text = text;
    g_free(text);
    watch->modal = gtk_window_get_modal(GTK_WINDOW(it->data));
    watch->workerHeldWhileShown = !watch->workerReturned->load();
    if (g_get_monotonic_time() > watch->giveUpAt) {
      watch->answeredByWatch = true;
      gtk_dialog_response(GTK_DIALOG(it->data), GTK_RESPONSE_OK);
    }
  }
  g_list_free(toplevels);
  return G_SOURCE_CONTINUE;
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

TEST(GtkSystemMessageTest, WorkerMessageIsAGtkDialogThatHoldsTheWorkerUntilDismissed) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  std::unique_ptr<GtkHost> host = GtkHost::Create();
  if (!host) GTEST_SKIP() << "the display cannot be opened";
  SetCurrentHost(host.get());

  std::atomic<bool> returned{false};
  DialogWatch watch;
  watch.workerReturned = &returned;
  watch.giveUpAt = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  guint source = g_timeout_add(20, LookForDialog, &watch);

  const std::string message = "After the program is installed, please click the Brindle shortcut.";
  std::thread worker([&] {
    platform::Platform::Current().ShowSystemMessage("", message);
    returned = true;
  });
  // The user: waits for the dialog to show, gives it the focus and presses Enter.
  std::thread user([] {
    std::string id = Shell("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(getpid()) +
                           " 2>/dev/null | head -1");
    if (id.empty()) return;
    id.pop_back();
    Shell("xdotool windowfocus --sync " + id + " key --clearmodifiers Return 2>/dev/null");
  });

  host->RunUntil([&] { return returned.load(); });
  user.join();
  worker.join();
  g_source_remove(source);
  SetCurrentHost(nullptr);

  EXPECT_TRUE(returned);
  EXPECT_EQ(watch.text, message);
  EXPECT_TRUE(watch.modal);
  EXPECT_TRUE(watch.workerHeldWhileShown);
  EXPECT_FALSE(watch.answeredByWatch) << "the key press did not dismiss the dialog";
}

}  // namespace
}  // namespace ui
