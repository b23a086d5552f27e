#pragma once
// How velora-messages asks for the camera, as the platform does: once per user, the answer
// kept in velora/camera-access.json (0600) in the user's config folder (foundation::userFolder:
// $XDG_CONFIG_HOME, else ~/.config), in a folder only this user owns. The question is
// a dialog over the window; inside a sandbox it is the desktop's camera portal. The
// capture framework asks from its own thread; the question is put on the main loop and the
// framework waits for the person's answer. Main thread, except where said.
#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

namespace velora_messages {

std::filesystem::path cameraAccessFile();

// Makes the questions go over `parent` (none: a window of their own). `answer` set: every
// question gets that answer at once, as if the person gave it (for scripts and tests), and
// nothing stored is read or written.
void setUpCameraAccess(GtkWindow* parent, std::optional<bool> answer);
// The program is ending: a question still open is dropped, its answer kept by nobody.
void endCameraAccess();

}  // namespace velora_messages
