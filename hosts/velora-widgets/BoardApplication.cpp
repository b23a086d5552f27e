#include "BoardApplication.h"

#include <string>
#include <vector>

#include "gtk/Accelerators.h"
#include "gtk/MainQueueSource.h"
#include "gtk/Owned.h"

namespace board {

namespace {

// The accelerators of the application's and the window's actions, declared together. The
// focused tile's own keys (Enter, Menu, Shift+F10) are the tile's (WidgetTile.cpp); Ctrl+? shows
// the shortcuts window (gtk/help-overlay.ui).
constexpr velora_gtk::Accelerator kAccelerators[] = {
    {"win.add-widget", {"<Control>n"}},
    {"win.import", {"<Control>o"}},
    {"win.import-pictures", {"<Control><Shift>o"}},
    {"win.remove-widget", {"Delete", "KP_Delete"}},
    {"window.close", {"<Control>w"}},
    {"app.quit", {"<Control>q"}},
};

struct Running {
  const BoardOptions* options;
  VeloraBoardWindow* window = nullptr;  // the application holds it
};

void startUp(GApplication* application, gpointer) {
  velora_gtk::addQuitAction(application);
  velora_gtk::setAccelerators(GTK_APPLICATION(application), kAccelerators);
}

// The first activation makes the window; later ones (a second start, the desktop) raise it.
void activate(GApplication* application, gpointer data) {
  auto* running = static_cast<Running*>(data);
  if (!running->window) {
    running->window = boardWindowNew(ADW_APPLICATION(application), *running->options);
    g_object_add_weak_pointer(G_OBJECT(running->window), reinterpret_cast<gpointer*>(&running->window));
  }
  presentBoard(running->window);
}

}  // namespace

int runBoardApplication(const BoardOptions& options, bool service, const char* program) {
  Running running{&options};
  auto application =
      velora_gtk::Owned<AdwApplication>::adopt(adw_application_new("org.velora.Widgets", G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(application.get(), "startup", G_CALLBACK(startUp), &running);
  g_signal_connect(application.get(), "activate", G_CALLBACK(activate), &running);
  std::string name = program, serviceFlag = "--gapplication-service";
  std::vector<char*> arguments = {name.data()};
  if (service) arguments.push_back(serviceFlag.data());
  // The platform's main queue (the board's dated tasks among them) runs in GTK's loop.
  velora_gtk::MainQueueSource mainQueue;
  int status =
      g_application_run(G_APPLICATION(application.get()), static_cast<int>(arguments.size()), arguments.data());
  if (running.window)
    g_object_remove_weak_pointer(G_OBJECT(running.window), reinterpret_cast<gpointer*>(&running.window));
  return status;
}

}  // namespace board
