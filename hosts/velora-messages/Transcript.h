#pragma once
// The transcript of a conversation: its attachments as pictures, oldest first, newest at the
// bottom (scrolled into view when it arrives). A click opens the picture with the desktop's
// default viewer. Rows are made only for what is in view (a GtkListView): each row's picture
// is decoded off the UI thread as a thumbnail when the row comes into view, and let go when
// it leaves, so a long conversation holds a screenful of thumbnails, never its pictures.
// A picture over the pixel limit, or one that does not decode, shows as an empty frame whose
// tooltip says why.
// Main thread.
#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

#include "gtk/Owned.h"

namespace velora_messages {

class Transcript {
 public:
  Transcript(GtkListView* list, GtkScrolledWindow* scroller, GtkWidget* emptyNote, GtkWindow* window);
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Shows `attachments`: those already shown stay, new ones are added at the bottom; another
  // conversation's list starts over.
  void show(const std::vector<std::filesystem::path>& attachments);

 private:
  GtkListView* list_;
  GtkScrolledWindow* scroller_;
  GtkWidget* emptyNote_;
  GtkWindow* window_;
  velora_gtk::Owned<GtkStringList> files_;  // the attachments' paths, in order
  std::vector<std::filesystem::path> shown_;
  guint scrollIdle_ = 0;
};

}  // namespace velora_messages
