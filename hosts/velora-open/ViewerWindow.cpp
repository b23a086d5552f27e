/*
 * Shows one link in one window, ending on either its "photo" or its "problem" page. openInWindow
 * creates the widget, fills in its state and only then calls startOpening, which reports a problem
 * at once or has openLink run in the background and passes the result to showPhoto or showProblem.
 * Once a photo is held, the save-copy action leads through chooseCopy, saveTo and saved, with the
 * encoding again in the background. Dispose cancels pending work through the state's closing;
 * finalize frees the state.
 */
#include "ViewerWindow.h"

#include <optional>

#include "LinkOpener.h"
#include "LookTitle.h"
#include "gtk/Background.h"
#include "gtk/Owned.h"
#include "gtk/Texture.h"

struct _VeloraViewerWindow {
  AdwApplicationWindow parent_instance;
  AdwWindowTitle* heading;
  AdwToastOverlay* toasts;
  GtkStack* pages;
  GtkPicture* picture;
  AdwStatusPage* problem;
  struct ViewerState* state;
};

G_DEFINE_FINAL_TYPE(VeloraViewerWindow, velora_viewer_window, ADW_TYPE_APPLICATION_WINDOW)

namespace fs = std::filesystem;
using velora_gtk::Owned;

// The window's own state, beside the GObject. Work handed to a thread gets copies, never this.
struct ViewerState {
  // Borrowed from the caller of openInWindow, and null until that function sets it, so
  // velora_viewer_window_init must not read it.
  const opener::OpenerSettings* settings = nullptr;
  std::string uri;
  // Empty until the link has opened; chooseCopy does nothing without it.
  std::optional<opener::OpenedPhoto> photo;
  Owned<GCancellable> closing = Owned<GCancellable>::adopt(g_cancellable_new());  // cancelled when the window goes
  GSimpleAction* saveCopy = nullptr;                                              // owned by the window's action map
  // A native dialog is no widget in the window's tree, so this reference is what keeps it alive
  // while it is shown.
  Owned<GtkFileChooserNative> chooser;                                            // while "Save a Copy" asks where
};

namespace {

void showProblem(VeloraViewerWindow* window, const std::string& message) {
  g_message("%s", message.c_str());
  adw_status_page_set_description(window->problem, message.c_str());
  gtk_stack_set_visible_child_name(window->pages, "problem");
  // Reached at most once per window, since startOpening runs once and takes a single outcome.
  if (window->state->settings->done) window->state->settings->done(false);
}

void showPhoto(VeloraViewerWindow* window, opener::OpenedPhoto photo) {
  ViewerState* state = window->state;
  std::string look = opener::lookTitle(state->settings->lookNames, photo.link.filter);
  std::string name = photo.original.filename().string();
  adw_window_title_set_title(window->heading, look.c_str());
  adw_window_title_set_subtitle(window->heading, name.c_str());
  gtk_window_set_title(GTK_WINDOW(window), (look + " — " + name).c_str());
  // The picture takes its own reference to the texture, so the temporary one may go at the end of
  // the statement.
  gtk_picture_set_paintable(window->picture, GDK_PAINTABLE(velora_gtk::textureOf(*photo.filtered).get()));
  g_message("%s under %s (%d x %d)", photo.original.c_str(), photo.link.filter.c_str(), photo.filtered->pixelWidth(),
            photo.filtered->pixelHeight());
  // Moved only after the title, the picture and the log line have read it, and before save-copy is
  // enabled, as that action needs the stored photo.
  state->photo = std::move(photo);
  gtk_stack_set_visible_child_name(window->pages, "photo");
  g_simple_action_set_enabled(state->saveCopy, TRUE);
  if (state->settings->done) state->settings->done(true);
}

void startOpening(VeloraViewerWindow* window) {
  ViewerState* state = window->state;
  // Checked before the link itself: without the extension there is no parser, so even a good link
  // could not be opened.
  if (!state->settings->extensionProblem.empty()) return showProblem(window, state->settings->extensionProblem);
  if (state->uri.empty())
    return showProblem(window, "There is no link to open. A photo opens here when a Velora widget is clicked.");
  // The work captures copies of the URI and both paths and nothing of the window. The second
  // function touches widgets, so it takes the window and belongs on the UI thread.
  velora_gtk::runInBackground(
      state->closing.get(),
      [uri = state->uri, library = state->settings->library, bundle = state->settings->bundle] {
        return opener::openLink(uri, library, bundle);
      },
      [window](foundation::Result<opener::OpenedPhoto> opened) {
        if (!opened)
          showProblem(window, opener::sentence(opened.error().message));
        else
          showPhoto(window, std::move(*opened));
      });
}

// The action is enabled again whichever way the save went, so a failed copy can be tried once more
// under another name or folder.
void saved(VeloraViewerWindow* window, const fs::path& file, const foundation::Status& result) {
  g_simple_action_set_enabled(window->state->saveCopy, TRUE);
  if (result) {
    g_message("Saved a copy as %s", file.c_str());
    std::string text = "Saved a copy as “" + file.filename().string() + "”";
    adw_toast_overlay_add_toast(window->toasts, adw_toast_new(text.c_str()));
    return;
  }
  std::string message = opener::sentence(result.error().message);
  g_message("%s", message.c_str());
  GtkWidget* dialog = adw_message_dialog_new(GTK_WINDOW(window), "The Copy Was Not Saved", message.c_str());
  adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "close", "_Close");
  gtk_window_present(GTK_WINDOW(dialog));
}

// The copy is encoded and written on a worker; the window hears how it went.
void saveTo(VeloraViewerWindow* window, fs::path file) {
  // Stays disabled until saved runs, so a window writes one copy at a time.
  g_simple_action_set_enabled(window->state->saveCopy, FALSE);
  // The photo is copied into the work, so the worker never reads the window's state.
  velora_gtk::runInBackground(
      window->state->closing.get(), [photo = *window->state->photo, file] { return opener::saveCopy(photo, file); },
      [window, file](foundation::Status result) { saved(window, file, result); });
}

// Asks where the copy goes and returns at once; the answer arrives later in the "response"
// handler, which starts saveTo.
void chooseCopy(GSimpleAction*, GVariant*, gpointer data) {
  auto* window = VELORA_VIEWER_WINDOW(data);
  const auto& photo = window->state->photo;
  if (!photo) return;
  if (window->state->chooser) return;  // already asking
  window->state->chooser = Owned<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new("Save a Copy", GTK_WINDOW(window), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel"));
  GtkFileChooserNative* chooser = window->state->chooser.get();
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto folder = Owned<GFile>::adopt(g_file_new_for_path(photo->original.parent_path().c_str()));
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.get(), nullptr);
  // IMG_1.png under film7.png, with entry 7 named "Vivid Slide", suggests "IMG_1 (Vivid
  // Slide).jpg"; a look without a name gives "IMG_1 (film7.png).jpg".
  std::string name = photo->original.stem().string() + " (" +
                     opener::lookTitle(window->state->settings->lookNames, photo->link.filter) + ").jpg";
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* shown, int response, gpointer owner) {
                     if (response == GTK_RESPONSE_ACCEPT) {
                       auto file = Owned<GFile>::adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(shown)));
                       // A chosen place without a local path gives null, and nothing is saved.
                       if (char* path = file ? g_file_get_path(file.get()) : nullptr) {
                         saveTo(VELORA_VIEWER_WINDOW(owner), path);
                         g_free(path);
                       }
                     }
                     // Dropped on every response, Cancel included; while it is set, chooseCopy
                     // refuses to ask again.
                     VELORA_VIEWER_WINDOW(owner)->state->chooser.reset();
                   }),
                   window);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

static void velora_viewer_window_dispose(GObject* object) {
  auto* window = VELORA_VIEWER_WINDOW(object);
  // Comes before the widgets are taken down, since a result delivered afterwards would use them.
  // Dispose can run more than once, and cancelling again does no harm.
  g_cancellable_cancel(window->state->closing.get());
  gtk_widget_dispose_template(GTK_WIDGET(window), VELORA_TYPE_VIEWER_WINDOW);
  G_OBJECT_CLASS(velora_viewer_window_parent_class)->dispose(object);
}

static void velora_viewer_window_finalize(GObject* object) {
  auto* window = VELORA_VIEWER_WINDOW(object);
  // Freed here and not in dispose, which may run again and still reads closing; finalize runs
  // once.
  delete window->state;
  G_OBJECT_CLASS(velora_viewer_window_parent_class)->finalize(object);
}

static void velora_viewer_window_class_init(VeloraViewerWindowClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = velora_viewer_window_dispose;
  G_OBJECT_CLASS(klass)->finalize = velora_viewer_window_finalize;
  auto* widgets = GTK_WIDGET_CLASS(klass);
  gtk_widget_class_set_template_from_resource(widgets, "/org/velora/Open/ViewerWindow.ui");
  // Each name bound here must be both a field of the struct and an id in the template.
  gtk_widget_class_bind_template_child(widgets, VeloraViewerWindow, heading);
  gtk_widget_class_bind_template_child(widgets, VeloraViewerWindow, toasts);
  gtk_widget_class_bind_template_child(widgets, VeloraViewerWindow, pages);
  gtk_widget_class_bind_template_child(widgets, VeloraViewerWindow, picture);
  gtk_widget_class_bind_template_child(widgets, VeloraViewerWindow, problem);
}

static void velora_viewer_window_init(VeloraViewerWindow* window) {
  window->state = new ViewerState;
  gtk_widget_init_template(GTK_WIDGET(window));
  // The window's own actions; their accelerators are the application's (OpenerApplication.cpp).
  const GActionEntry actions[] = {{"save-copy", chooseCopy, nullptr, nullptr, nullptr, {}}};
  g_action_map_add_action_entries(G_ACTION_MAP(window), actions, G_N_ELEMENTS(actions), window);
  // Looked up after the entries are added, as they create the action; it starts disabled because
  // there is no photo yet.
  window->state->saveCopy = G_SIMPLE_ACTION(g_action_map_lookup_action(G_ACTION_MAP(window), "save-copy"));
  g_simple_action_set_enabled(window->state->saveCopy, FALSE);
}

namespace opener {

VeloraViewerWindow* openInWindow(GtkApplication* application, const std::string& uri, const OpenerSettings& settings) {
  auto* window = VELORA_VIEWER_WINDOW(g_object_new(VELORA_TYPE_VIEWER_WINDOW, "application", application, nullptr));
  // Set after g_object_new, as init takes no arguments, and before startOpening, which reads both
  // the settings and the URI.
  window->state->settings = &settings;
  window->state->uri = uri;
  gtk_window_present(GTK_WINDOW(window));
  startOpening(window);
  return window;
}

}  // namespace opener
