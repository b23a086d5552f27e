#pragma once
// The widget the extension is shown in: up to three textures drawn over each other at the
// widget's size, so that a new camera frame replaces one texture and nothing else is drawn
// again. `below` is the extension's view without its camera preview, `frame` the camera's
// picture in the preview's place (black around it, clipped to it), `above` what the view
// draws over the preview. Without a preview, `below` is the whole view. Textures are in the
// monitor's pixels; the widget asks for no size of its own. Main thread.
#include <gtk/gtk.h>

#include "gtk/Owned.h"

namespace velora_messages {

struct ExtensionPicture {
  velora_gtk::Owned<GdkTexture> below;
  bool hasPreview = false;
  graphene_rect_t previewBox{};  // the preview's bounds in the widget, in points
  velora_gtk::Owned<GdkTexture> frame;
  graphene_rect_t frameBox{};  // where the frame is drawn (its gravity applied), in points
  velora_gtk::Owned<GdkTexture> above;
};

// A new extension view widget (a floating reference, as GTK's constructors give).
GtkWidget* extensionViewNew();
// The type, for templates that name VeloraExtensionView.
GType extensionViewType();
// Shows `picture` from the next frame on.
void setExtensionPicture(GtkWidget* view, ExtensionPicture picture);
// Replaces the camera's frame only (the rest as last set).
void setExtensionFrame(GtkWidget* view, velora_gtk::Owned<GdkTexture> frame, graphene_rect_t frameBox);

}  // namespace velora_messages
