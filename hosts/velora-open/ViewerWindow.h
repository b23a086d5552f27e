#pragma once
// The opened photo in a window: the photo under its look at full size (scaled down to fit the
// window, never up), the look's name as the title, and "Save a copy…". UI thread only.
#include <adwaita.h>

#include "LinkOpener.h"

namespace opener {

// The window belongs to `application` and keeps its own copy of `photo`.
GtkWindow* showPhoto(AdwApplication* application, const OpenedPhoto& photo);

// A message window for a link that could not be opened; closing it ends the application.
GtkWindow* showProblem(AdwApplication* application, const std::string& message);

}  // namespace opener
