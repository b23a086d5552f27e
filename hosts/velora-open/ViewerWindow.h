#pragma once
// One opened link in a window: the photo under its look at full size (scaled down to fit,
// never up), titled with the look's name and the photo's, with "Save a Copy…" (win.save-copy).
// The link is opened, and a copy encoded, on a worker thread; the results come back to the UI
// thread. A link that cannot be opened shows why in the window. UI thread only.
#include <adwaita.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

G_BEGIN_DECLS
#define VELORA_TYPE_VIEWER_WINDOW (velora_viewer_window_get_type())
G_DECLARE_FINAL_TYPE(VeloraViewerWindow, velora_viewer_window, VELORA, VIEWER_WINDOW, AdwApplicationWindow)
G_END_DECLS

namespace opener {

// What every window of one opener shares: where links are looked up, and the extension's start.
struct OpenerSettings {
  std::filesystem::path library;
  std::filesystem::path bundle;           // the widget extension's bundle: its LUT images
  std::string extensionProblem;           // why the extension did not start; empty when it did
  std::vector<std::string> lookNames;     // entry n names film<n>.png
  std::function<void(bool opened)> done;  // told once per window whether its link opened
};

// A new window of `application` that opens `uri`; it is shown at once, the photo when ready.
// `settings` must outlive the window.
VeloraViewerWindow* openInWindow(GtkApplication* application, const std::string& uri, const OpenerSettings& settings);

}  // namespace opener
