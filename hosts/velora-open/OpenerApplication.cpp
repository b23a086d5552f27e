/*
 * Runs the desktop application and turns GApplication's signals into viewer windows.
 * runApplication connects the three handlers to one Running; startUp fills its settings before the
 * open or activate signal makes a window that reads them. Each window reports back through
 * settings.done, which decides the exit status.
 */
#include "OpenerApplication.h"

#include <adwaita.h>

#include "LinkOpener.h"
#include "ViewerWindow.h"
#include "WidgetExtension.h"
#include "foundation/Log.h"
#include "gtk/Accelerators.h"
#include "gtk/Owned.h"
#include "imaging/LookNames.h"

extern "C" void velora_open_register_resource(void);

namespace opener {

namespace {

// Shared by the signal handlers through their data pointer; the windows keep a pointer to its
// settings.
struct Running {
  ApplicationOptions options;
  OpenerSettings settings;
  bool started = false;
  bool anyFailed = false;
};

// The accelerators of the application's and the windows' actions, declared together.
constexpr velora_gtk::Accelerator kAccelerators[] = {
    {"win.save-copy", {"<Control>s"}},
    {"window.close", {"<Control>w"}},
    {"app.quit", {"<Control>q"}},
};

std::vector<std::string> bundledLookNames() {
  GBytes* table = g_resources_lookup_data("/org/velora/Open/looks.json", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!table) return {};
  gsize size = 0;
  const auto* text = static_cast<const char*>(g_bytes_get_data(table, &size));
  // The view points into the resource's bytes, so they are released only after the names have been
  // read.
  auto names = imaging::readLookNames(std::string_view(text, size));
  g_bytes_unref(table);
  if (!names) {
    foundation::Log::diagnostic("velora-open: the looks' names: " + names.error().message);
    return {};
  }
  return std::move(*names);
}

void startUp(GApplication* application, gpointer data) {
  auto* running = static_cast<Running*>(data);
  velora_gtk::addQuitAction(application);
  velora_gtk::setAccelerators(GTK_APPLICATION(application), kAccelerators);
  // Only the instance that shows windows loads the extension; a start that hands its link over
  // never gets here.
  auto& settings = running->settings;
  settings.library = running->options.library;
  // The bundle sits beside the module: /x/widget.so gives /x/widget.bundle.
  settings.bundle = std::filesystem::path(running->options.module).replace_extension(".bundle");
  settings.lookNames = bundledLookNames();
  // A failure does not stop the application: its text is kept, and each window shows it instead of
  // opening its link.
  if (auto extension = hostcore::loadWidgetExtension(running->options.module, running->options.library); !extension)
    settings.extensionProblem = sentence(extension.error().message);
  // One failed link is enough: later successes leave anyFailed set.
  settings.done = [running](bool opened) { running->anyFailed = running->anyFailed || !opened; };
  running->started = true;
}

void openLinks(GApplication* application, GFile** files, int count, const char*, gpointer data) {
  auto* running = static_cast<Running*>(data);
  for (int i = 0; i < count; ++i) {
    char* uri = g_file_get_uri(files[i]);
    // The window keeps its own copy of the URI, so this one can be freed straight after.
    openInWindow(GTK_APPLICATION(application), uri, running->settings);
    g_free(uri);
  }
}

// Started without a link (from the desktop, or activated with nothing to open).
void activate(GApplication* application, gpointer data) {
  auto* running = static_cast<Running*>(data);
  openInWindow(GTK_APPLICATION(application), "", running->settings);
}

}  // namespace

int runApplication(const ApplicationOptions& options, int argc, char** argv) {
  velora_open_register_resource();
  // Declared before the application and so destroyed after it, as handlers and windows hold
  // pointers into it.
  Running running{options, {}, false, false};
  auto application =
      velora_gtk::Owned<AdwApplication>::adopt(adw_application_new("org.velora.Open", G_APPLICATION_HANDLES_OPEN));
  g_signal_connect(application.get(), "startup", G_CALLBACK(startUp), &running);
  g_signal_connect(application.get(), "open", G_CALLBACK(openLinks), &running);
  g_signal_connect(application.get(), "activate", G_CALLBACK(activate), &running);
  int status = g_application_run(G_APPLICATION(application.get()), argc, argv);
  // A start that hands its link over never runs startUp, so anyFailed stays false and
  // GApplication's status is returned.
  return running.anyFailed ? 1 : status;
}

}  // namespace opener
