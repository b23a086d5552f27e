#pragma once
// The board window: the person's widgets at their families' sizes, kept current as their
// timelines say, in the desktop's light or dark style and at the surface's scale. The widgets
// come from the extension process (ExtensionProcess); the board's arrangement is the model's
// (BoardModel); this window presents them, and says what the person can do next (allow access,
// import their pictures). Its actions (win.*) are declared together in BoardWindow.cpp, their
// accelerators in BoardApplication.cpp. UI thread only.
#include <adwaita.h>

#include <filesystem>
#include <optional>

G_BEGIN_DECLS
#define VELORA_TYPE_BOARD_WINDOW (velora_board_window_get_type())
G_DECLARE_FINAL_TYPE(VeloraBoardWindow, velora_board_window, VELORA, BOARD_WINDOW, AdwApplicationWindow)
G_END_DECLS

namespace board {

struct BoardOptions {
  std::filesystem::path boardFile;
  std::filesystem::path module;
  std::filesystem::path widgetHost;
  std::filesystem::path self;      // this program, which also runs the importer
  std::filesystem::path library;   // the library the extension reads; made empty when missing
  std::filesystem::path pictures;  // the folder "Import Pictures" imports (the user's Pictures)
  std::optional<double> now;       // a simulated clock's start
  double speed = 1;
  double timeoutSeconds = 30;
  std::optional<double> extensionIdleSeconds;  // none: widget-host serve's default
  // The board's trace (VELORA_WIDGETS_TRACE): what each widget shows, when its first pixels
  // are drawn and each link opened, on the log, for tests and measurements.
  bool trace = false;
};

// A new board window of `application`; the application holds it. `options` are copied.
VeloraBoardWindow* boardWindowNew(AdwApplication* application, const BoardOptions& options);

// Shows the window (again): at once when its widgets are known, else as soon as they are (sized
// to them), or when the extension could not start, or after two seconds at the latest.
void presentBoard(VeloraBoardWindow* window);

}  // namespace board
