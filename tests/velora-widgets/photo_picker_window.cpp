// A program that shows the board's photo picker alone, for photo_picker_test: a parent window
// named "Picker Test", the picker over it on the library given. It prints "answered: MESSAGE"
// when the picker has stored a selection, and at exit "longest stall: N ms", the longest time
// between two frames of the parent window beyond one frame's length: how long the UI thread was
// kept from drawing while the picker was shown.
#include <adwaita.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "PhotoPickerDialog.h"
#include "gtk/Owned.h"
#include "imaging/Start.h"

namespace {

struct Probe {
  std::filesystem::path library;
  gint64 last = 0;
  gint64 longest = 0;
};

gboolean tick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (probe->last) probe->longest = std::max(probe->longest, now - probe->last - 16'667);
  probe->last = now;
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  if (!imaging::start()) return 2;
  Probe probe{argv[1]};
  auto application =
      velora_gtk::Owned<AdwApplication>::adopt(adw_application_new("org.velora.PickerTest", G_APPLICATION_NON_UNIQUE));
  g_signal_connect(application.get(), "activate", G_CALLBACK(+[](GApplication* app, gpointer data) {
                     auto* started = static_cast<Probe*>(data);
                     GtkWidget* parent = adw_application_window_new(GTK_APPLICATION(app));
                     gtk_window_set_title(GTK_WINDOW(parent), "Picker Test");
                     gtk_window_set_default_size(GTK_WINDOW(parent), 200, 100);
                     gtk_window_present(GTK_WINDOW(parent));
                     gtk_widget_add_tick_callback(parent, tick, started, nullptr);
                     board::pickPhotos(GTK_WINDOW(parent), started->library, [app](const std::string& message) {
                       std::printf("answered: %s\n", message.c_str());
                       std::fflush(stdout);
                       g_application_quit(G_APPLICATION(app));
                     });
                   }),
                   &probe);
  char* name = argv[0];
  int status = g_application_run(G_APPLICATION(application.get()), 1, &name);
  std::printf("longest stall: %lld ms\n", static_cast<long long>(probe.longest / 1000));
  return status;
}
