#include "Transcript.h"

#include <algorithm>

#include "gtk/PictureLoader.h"
#include "gtk/Texture.h"

namespace velora_messages {
namespace {
// A picture's box in the transcript, in points: shots are 3:4 and fill its height.
constexpr int kPictureHeight = 240;
constexpr int kPictureWidth = kPictureHeight * 3 / 4;
// Larger pictures are not decoded for the transcript (a shot is a few million pixels).
constexpr std::uint64_t kPixelLimit = 60'000'000;

// A row: a flat button holding the picture. Its file and the load under way are kept on it.
void setUpRow(GtkSignalListItemFactory*, GtkListItem* item, gpointer window) {
  GtkWidget* picture = gtk_picture_new();
  gtk_picture_set_can_shrink(GTK_PICTURE(picture), true);
  gtk_widget_set_size_request(picture, kPictureWidth, kPictureHeight);
  GtkWidget* button = gtk_button_new();
  gtk_button_set_child(GTK_BUTTON(button), picture);
  gtk_widget_add_css_class(button, "flat");
  gtk_widget_set_halign(button, GTK_ALIGN_END);
  g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer w) {
                     const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "uri"));
                     if (uri) gtk_show_uri(GTK_WINDOW(w), uri, GDK_CURRENT_TIME);
                   }),
                   window);
  gtk_list_item_set_child(item, button);
}

// The row comes into view with a file: its thumbnail is asked for.
void bindRow(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  GtkWidget* button = gtk_list_item_get_child(item);
  GtkPicture* picture = GTK_PICTURE(gtk_button_get_child(GTK_BUTTON(button)));
  const char* file = gtk_string_object_get_string(GTK_STRING_OBJECT(gtk_list_item_get_item(item)));
  std::filesystem::path path(file);
  gtk_widget_set_tooltip_text(button, path.filename().c_str());
  g_object_set_data_full(G_OBJECT(button), "uri", g_filename_to_uri(file, nullptr, nullptr), g_free);
  gtk_picture_set_paintable(picture, nullptr);

  gtk_widget_set_tooltip_text(GTK_WIDGET(picture), nullptr);

  // The load under way, cancelled when the row is unbound or goes.
  auto* load = new velora_gtk::Owned<GCancellable>(velora_gtk::Owned<GCancellable>::adopt(g_cancellable_new()));
  GCancellable* cancel = load->get();
  g_object_set_data_full(G_OBJECT(item), "load", load, [](gpointer l) {
    auto* held = static_cast<velora_gtk::Owned<GCancellable>*>(l);
    g_cancellable_cancel(held->get());
    delete held;
  });
  const int scale = gtk_widget_get_scale_factor(button);
  velora_gtk::PictureRequest request{path, kPictureWidth * scale * 2, kPictureHeight * scale, kPixelLimit};
  // The row outlives the load unless the load is cancelled first (unbind, teardown).
  velora_gtk::loadPicture(std::move(request), cancel, [picture](foundation::Result<imaging::Image> decoded) {
    if (decoded) {
      auto texture = velora_gtk::textureOf(**decoded);
      gtk_picture_set_paintable(picture, GDK_PAINTABLE(texture.get()));
    } else {
      gtk_picture_set_paintable(picture, nullptr);
      gtk_widget_set_tooltip_text(GTK_WIDGET(picture), decoded.error().message.c_str());
    }
  });
}

// The row leaves the view: its load stops and its thumbnail is let go.
void unbindRow(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  g_object_set_data(G_OBJECT(item), "load", nullptr);
  GtkWidget* button = gtk_list_item_get_child(item);
  gtk_picture_set_paintable(GTK_PICTURE(gtk_button_get_child(GTK_BUTTON(button))), nullptr);
}
}  // namespace

Transcript::Transcript(GtkListView* list, GtkScrolledWindow* scroller, GtkWidget* emptyNote, GtkWindow* window)
    : list_(list),
      scroller_(scroller),
      emptyNote_(emptyNote),
      window_(window),
      files_(velora_gtk::Owned<GtkStringList>::adopt(gtk_string_list_new(nullptr))) {
  auto factory = velora_gtk::Owned<GtkListItemFactory>::adopt(gtk_signal_list_item_factory_new());
  g_signal_connect(factory.get(), "setup", G_CALLBACK(setUpRow), window_);
  g_signal_connect(factory.get(), "bind", G_CALLBACK(bindRow), nullptr);
  g_signal_connect(factory.get(), "unbind", G_CALLBACK(unbindRow), nullptr);
  gtk_list_view_set_factory(list_, factory.get());
  // The selection model takes a reference to the list of its own.
  auto selection = velora_gtk::Owned<GtkNoSelection>::adopt(
      gtk_no_selection_new(G_LIST_MODEL(velora_gtk::Owned<GtkStringList>(files_).release())));
  gtk_list_view_set_model(list_, GTK_SELECTION_MODEL(selection.get()));
}

Transcript::~Transcript() {
  if (scrollIdle_) g_source_remove(scrollIdle_);
  gtk_list_view_set_model(list_, nullptr);  // every row is unbound: no load is left running
}

void Transcript::show(const std::vector<std::filesystem::path>& attachments) {
  bool continues = attachments.size() >= shown_.size() && std::equal(shown_.begin(), shown_.end(), attachments.begin());
  std::vector<const char*> added;
  const std::size_t from = continues ? shown_.size() : 0;
  for (std::size_t i = from; i < attachments.size(); ++i) added.push_back(attachments[i].c_str());
  added.push_back(nullptr);
  const guint removed = continues ? 0 : g_list_model_get_n_items(G_LIST_MODEL(files_.get()));
  const guint at = continues ? static_cast<guint>(shown_.size()) : 0;
  if (removed > 0 || added.size() > 1) gtk_string_list_splice(files_.get(), at, removed, added.data());
  shown_ = attachments;
  gtk_widget_set_visible(emptyNote_, shown_.empty());
  // The newest at the bottom comes into view once the list has its new height.
  if (scrollIdle_) return;
  scrollIdle_ = g_idle_add(
      [](gpointer self) -> gboolean {
        auto* t = static_cast<Transcript*>(self);
        t->scrollIdle_ = 0;
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(t->scroller_);
        gtk_adjustment_set_value(v, gtk_adjustment_get_upper(v));
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace velora_messages
