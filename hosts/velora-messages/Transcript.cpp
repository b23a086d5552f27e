/*
 * Keeps a column of clickable pictures in step with a list of attachment files. show compares the
 * new list with the paths it drew last, clears the column when the two part ways, and builds
 * buttons for whatever is not drawn yet. shown_ and rows_ grow and are cleared together, so one
 * index names the same attachment in both.
 */
#include "Transcript.h"

#include <algorithm>

namespace velora_messages {
namespace {
// A picture's height in the transcript; its width follows the picture (3:4 for shots).
constexpr int kPictureHeight = 240;

void openPicture(GtkButton* button, gpointer window) {
  const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "uri"));
  // g_filename_to_uri gives null for a path that is not absolute; a click on such a picture does
  // nothing.
  if (uri) gtk_show_uri(GTK_WINDOW(window), uri, GDK_CURRENT_TIME);
}
}  // namespace

Transcript::Transcript(GtkBox* column, GtkScrolledWindow* scroller, GtkWidget* emptyNote, GtkWindow* window)
    : column_(column), scroller_(scroller), emptyNote_(emptyNote), window_(window) {}

void Transcript::show(const std::vector<std::filesystem::path>& attachments) {
  // The size test comes first because this std::equal would read past the end of a shorter list.
  // With A, B shown, the list A, B, C continues and only C is built; A, C or A alone starts over.
  bool continues = attachments.size() >= shown_.size() && std::equal(shown_.begin(), shown_.end(), attachments.begin());
  if (!continues) {
    for (GtkWidget* row : rows_) gtk_box_remove(column_, row);
    rows_.clear();
    shown_.clear();
  }
  for (std::size_t i = shown_.size(); i < attachments.size(); ++i) {
    const auto& file = attachments[i];
    GtkWidget* picture = gtk_picture_new_for_filename(file.c_str());
    gtk_picture_set_can_shrink(GTK_PICTURE(picture), true);
    gtk_widget_set_size_request(picture, kPictureHeight * 3 / 4, kPictureHeight);
    GtkWidget* button = gtk_button_new();
    gtk_button_set_child(GTK_BUTTON(button), picture);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_set_halign(button, GTK_ALIGN_END);
    gtk_widget_set_tooltip_text(button, file.filename().c_str());
    // The URI lives as long as the button.
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    g_object_set_data_full(G_OBJECT(button), "uri", uri, g_free);
    g_signal_connect(button, "clicked", G_CALLBACK(&openPicture), window_);
    gtk_box_append(column_, button);
    rows_.push_back(button);
    shown_.push_back(file);
  }
  gtk_widget_set_visible(emptyNote_, shown_.empty());
  // The newest at the bottom comes into view once the column has its new height.
  g_idle_add(
      [](gpointer scroller) -> gboolean {
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
        gtk_adjustment_set_value(v, gtk_adjustment_get_upper(v));
        return G_SOURCE_REMOVE;
      },
      scroller_);
}

}  // namespace velora_messages
