/*
 * Draws a stored ExtensionPicture as one GTK widget, layering its textures in a single snapshot.
 * The setters replace the whole picture or its camera frame alone and then queue a draw, so the
 * snapshot paints what was stored last and several changes before a frame cost one drawing.
 */
#include "ExtensionView.h"

#include "gtk/Rect.h"

G_DECLARE_FINAL_TYPE(VeloraExtensionView, velora_extension_view, VELORA, EXTENSION_VIEW, GtkWidget)
struct _VeloraExtensionView {
  GtkWidget parent;
  velora_messages::ExtensionPicture* picture;  // owned
};
G_DEFINE_FINAL_TYPE(VeloraExtensionView, velora_extension_view, GTK_TYPE_WIDGET)

static void velora_extension_view_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  const auto& p = *VELORA_EXTENSION_VIEW(widget)->picture;
  const graphene_rect_t all =
      velora_gtk::rect(0, 0, float(gtk_widget_get_width(widget)), float(gtk_widget_get_height(widget)));
  if (p.below) gtk_snapshot_append_texture(snapshot, p.below.get(), &all);
  // With hasPreview false the frame and `above` stay undrawn even when they hold textures.
  if (!p.hasPreview) return;
  // The clip cuts off whatever part of frameBox reaches past the preview. It is popped before
  // `above`, which covers the whole widget.
  gtk_snapshot_push_clip(snapshot, &p.previewBox);
  const GdkRGBA black{0, 0, 0, 1};
  gtk_snapshot_append_color(snapshot, &black, &p.previewBox);
  if (p.frame) gtk_snapshot_append_texture(snapshot, p.frame.get(), &p.frameBox);
  gtk_snapshot_pop(snapshot);
  if (p.above) gtk_snapshot_append_texture(snapshot, p.above.get(), &all);
}

static void velora_extension_view_finalize(GObject* object) {
  delete VELORA_EXTENSION_VIEW(object)->picture;
  G_OBJECT_CLASS(velora_extension_view_parent_class)->finalize(object);
}

static void velora_extension_view_class_init(VeloraExtensionViewClass* type) {
  GTK_WIDGET_CLASS(type)->snapshot = velora_extension_view_snapshot;
  G_OBJECT_CLASS(type)->finalize = velora_extension_view_finalize;
}

static void velora_extension_view_init(VeloraExtensionView* view) {
  // GObject allocates the instance as plain memory and runs no C++ constructors, so the picture is
  // made with new here and deleted in finalize.
  view->picture = new velora_messages::ExtensionPicture;
}

namespace velora_messages {

GtkWidget* extensionViewNew() { return GTK_WIDGET(g_object_new(velora_extension_view_get_type(), nullptr)); }

GType extensionViewType() { return velora_extension_view_get_type(); }

void setExtensionPicture(GtkWidget* view, ExtensionPicture picture) {
  *VELORA_EXTENSION_VIEW(view)->picture = std::move(picture);
  gtk_widget_queue_draw(view);
}

// Leaves hasPreview and previewBox alone, so the frame shows only after setExtensionPicture has
// stored a picture with a preview.
void setExtensionFrame(GtkWidget* view, velora_gtk::Owned<GdkTexture> frame, graphene_rect_t frameBox) {
  auto& p = *VELORA_EXTENSION_VIEW(view)->picture;
  p.frame = std::move(frame);
  p.frameBox = frameBox;
  gtk_widget_queue_draw(view);
}

}  // namespace velora_messages
