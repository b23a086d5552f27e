#pragma once
// The photo picker of "Select Photos…": the library's photos in a grid, newest first, each
// with its check on it; the checked photos become the library's limited-access selection and
// its authorization status 4 (limited) when the person clicks Done (Ctrl+Return); Cancel
// (Escape) or closing changes nothing. The library is read, and its selection written, on a
// worker thread; thumbnails are decoded off the UI thread as their cells scroll into view and
// dropped when they leave, so a library of any size opens at once and stays responsive.
// UI thread only.
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>

namespace board {

// Shows the picker for the library in `folder` over `parent` (modal). After Done has stored
// the selection, `answered` is called once on the UI thread with a message for the person
// (empty when there is nothing to say); it is never called after Cancel.
void pickPhotos(GtkWindow* parent, const std::filesystem::path& folder,
                std::function<void(const std::string& message)> answered);

}  // namespace board
