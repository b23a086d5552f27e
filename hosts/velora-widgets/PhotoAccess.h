#pragma once
// The platform's photo-access prompt: allow full access, select photos (a picker of the
// library's photos sets the limited-access set) or don't allow. The answer is stored in the
// library as its authorization status. UI thread only.
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>

namespace board {

// Asks, stores the answer (off the UI thread) and calls `answered` on the UI thread with a
// message for the person (empty when there is nothing to say). Closed without an answer
// (Escape), the first question is "Don't Allow"; a question `askedBefore` (the library holds an
// answer) changes nothing and calls nothing.
void askPhotoAccess(GtkWindow* parent, const std::filesystem::path& folder, bool askedBefore,
                    std::function<void(const std::string& message)> answered);

}  // namespace board
