#pragma once
// The keyboard side of an application's actions, declared together in one table per program:
//
//   constexpr velora_gtk::Accelerator kAccelerators[] = {
//       {"win.save-copy", {"<Control>s"}},
//       {"app.quit", {"<Control>q"}},
//   };
//   velora_gtk::addQuitAction(application);
//   velora_gtk::setAccelerators(GTK_APPLICATION(application), kAccelerators);
//
// Call from the application's "startup" handler, on the main thread.
#include <gtk/gtk.h>

#include <span>

namespace velora_gtk {

struct Accelerator {
  const char* action;   // "app.quit", "win.shoot", ...
  const char* keys[3];  // up to two key names, the rest null
};

// Gives each action its keys (replacing any it had).
inline void setAccelerators(GtkApplication* application, std::span<const Accelerator> table) {
  for (const Accelerator& accelerator : table) {
    const char* keys[4] = {accelerator.keys[0], accelerator.keys[1], accelerator.keys[2], nullptr};
    gtk_application_set_accels_for_action(application, accelerator.action, keys);
  }
}

// The application's "quit" action (app.quit), which ends it.
inline void addQuitAction(GApplication* application) {
  const GActionEntry actions[] = {
      {"quit",
       +[](GSimpleAction*, GVariant*, gpointer app) { g_application_quit(G_APPLICATION(app)); },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(application), actions, G_N_ELEMENTS(actions), application);
}

}  // namespace velora_gtk
