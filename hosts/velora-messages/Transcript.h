#pragma once
// The transcript of a conversation: its attachments as pictures, oldest first, newest at the
// bottom (scrolled into view when it arrives). A click opens the picture with the desktop's
// default viewer. Main thread.
#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

namespace velora_messages {

class Transcript {
 public:
  Transcript(GtkBox* column, GtkScrolledWindow* scroller, GtkWidget* emptyNote, GtkWindow* window);

  // Shows `attachments`: those already shown stay, new ones are added at the bottom; another
  // conversation's list starts over.
  void show(const std::vector<std::filesystem::path>& attachments);

 private:
  GtkBox* column_;
  GtkScrolledWindow* scroller_;
  GtkWidget* emptyNote_;
  GtkWindow* window_;
  std::vector<std::filesystem::path> shown_;
  std::vector<GtkWidget*> rows_;  // owned by column_
};

}  // namespace velora_messages
