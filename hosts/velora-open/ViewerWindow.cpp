/*
 * Shows the outcome of a link, either the filtered photo with a save button or a message.
 * showPhoto hangs a heap copy of the photo on the window, and that one copy is what the button's
 * handler reads and passes on to saveChosen. There the chosen path goes to saveCopy, and the
 * result is reported both on stderr and in a dialog.
 */
#include "ViewerWindow.h"

#include <cstdio>

namespace opener {

namespace {

// Rows are taken as tightly packed, four bytes a pixel: a 900 pixel wide image has a stride of
// 3600. g_bytes_new copies the pixels, so the texture does not depend on the image staying alive.
// The caller owns the returned reference.
GdkTexture* textureOf(const imaging::UIImage& image) {
  const auto& pixels = *image.pixels();
  GBytes* bytes = g_bytes_new(pixels.bytes.data(), pixels.bytes.size());
  GdkTexture* texture = gdk_memory_texture_new(pixels.width, pixels.height, GDK_MEMORY_R8G8B8A8_PREMULTIPLIED, bytes,
                                               static_cast<gsize>(pixels.width) * 4);
  g_bytes_unref(bytes);
  return texture;
}

// Runs for Cancel as well as for Save, but only an accepted dialog writes anything. The reference
// from gtk_file_chooser_native_new belongs to this code, so it is dropped here in both cases,
// after the parent window has been read from the dialog.
void saveChosen(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* photo = static_cast<OpenedPhoto*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    char* path = g_file_get_path(file);
    auto saved = saveCopy(*photo, path);
    GtkWindow* parent = gtk_native_dialog_get_transient_for(dialog);
    std::string message = saved ? std::string("Saved a copy as ") + path : saved.error().message;
    std::fprintf(stderr, "velora-open: %s\n", message.c_str());
    GtkWidget* shown = adw_message_dialog_new(parent, saved ? "Copy Saved" : "The Copy Was Not Saved", message.c_str());
    adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(shown), "ok", "OK");
    gtk_window_present(GTK_WINDOW(shown));
    g_free(path);
    g_object_unref(file);
  }
  g_object_unref(dialog);
}

}  // namespace

GtkWindow* showPhoto(AdwApplication* application, const OpenedPhoto& photo) {
  GtkWidget* window = adw_application_window_new(GTK_APPLICATION(application));
  // The caller's photo may be gone by the time a button is clicked, so the handlers work on this
  // copy. The window's data slot deletes it together with the window.
  auto* kept = new OpenedPhoto(photo);
  g_object_set_data_full(G_OBJECT(window), "photo", kept,
                         [](gpointer data) { delete static_cast<OpenedPhoto*>(data); });
  gtk_window_set_title(GTK_WINDOW(window), photo.link.filter.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);

  GtkWidget* header = adw_header_bar_new();
  GtkWidget* title = adw_window_title_new(photo.link.filter.c_str(), photo.original.filename().c_str());
  adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), title);
  GtkWidget* save = gtk_button_new_with_label("Save a copy…");
  gtk_widget_add_css_class(save, "suggested-action");
  adw_header_bar_pack_end(ADW_HEADER_BAR(header), save);
  g_signal_connect(save, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer data) {
                     // The window is looked up at the click, because the callback's single data
                     // pointer already carries the photo.
                     GtkWindow* parent = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(button)));
                     GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
                         "Save a Copy", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
                     auto* shown = static_cast<OpenedPhoto*>(data);
                     // IMG_5.heic under film2.png suggests "IMG_5 film2.jpg", which keeps copies
                     // of one photo under different looks apart.
                     std::string name = shown->original.stem().string() + " " +
                                        std::filesystem::path(shown->link.filter).stem().string() + ".jpg";
                     gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
                     g_signal_connect(chooser, "response", G_CALLBACK(saveChosen), data);
                     gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
                   }),
                   kept);

  GdkTexture* texture = textureOf(*photo.filtered);
  GtkWidget* picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(texture));
  // The picture holds its own reference to the texture, so the one from textureOf can go.
  g_object_unref(texture);
  // Without shrinking, a photo 4000 pixels wide would force the window to be at least that wide.
  gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
  gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_SCALE_DOWN);
  gtk_widget_set_vexpand(picture, TRUE);

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(content), header);
  gtk_box_append(GTK_BOX(content), picture);
  adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), content);
  gtk_window_present(GTK_WINDOW(window));
  return GTK_WINDOW(window);
}

GtkWindow* showProblem(AdwApplication* application, const std::string& message) {
  // This window is not presented itself; it gives the dialog a parent and keeps the application
  // running while the message is up.
  GtkWidget* window = adw_application_window_new(GTK_APPLICATION(application));
  gtk_window_set_title(GTK_WINDOW(window), "Velora");
  GtkWidget* dialog = adw_message_dialog_new(GTK_WINDOW(window), "The Link Could Not Be Opened", message.c_str());
  adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "close", "Close");
  // The swapped connection passes the window as the first argument, so whichever way the dialog is
  // answered the window is destroyed. With no window left, g_application_run returns.
  g_signal_connect_swapped(dialog, "response", G_CALLBACK(gtk_window_destroy), window);
  gtk_window_present(GTK_WINDOW(dialog));
  return GTK_WINDOW(window);
}

}  // namespace opener
