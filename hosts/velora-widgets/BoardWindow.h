#pragma once
// The board window: the person's widgets at their families' sizes, kept current as their
// timelines say, in the desktop's light or dark style and at the surface's scale. The widgets
// come from the extension process (ExtensionProcess); this window presents what it draws and
// keeps the board file. UI thread only.
#include <adwaita.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BoardClock.h"
#include "BoardFile.h"
#include "ExtensionProcess.h"
#include "WidgetTile.h"

namespace board {

class AddWidgetDialog;
class ClockWatch;
class FolderImport;

struct BoardOptions {
  std::filesystem::path boardFile;
  std::filesystem::path module;
  std::filesystem::path widgetHost;
  std::filesystem::path self;     // this program, which also runs the importer
  std::filesystem::path library;  // the library the extension reads
  std::optional<double> now;      // a simulated clock's start
  double speed = 1;
  double timeoutSeconds = 30;
  std::optional<double> extensionIdleSeconds;  // none: widget-host serve's default
};

class BoardWindow {
 public:
  BoardWindow(AdwApplication* application, BoardOptions options);
  ~BoardWindow();
  BoardWindow(const BoardWindow&) = delete;
  BoardWindow& operator=(const BoardWindow&) = delete;

  GtkWindow* window() const { return GTK_WINDOW(window_); }
  void present();

 private:
  struct Placed {
    BoardWidget config;
    int slot = 0;
    std::unique_ptr<WidgetTile> tile;
    guint entryTimer = 0;
    guint reloadTimer = 0;
    // From its placing to its first pixels on screen (said once on standard error, for
    // measurements).
    std::chrono::steady_clock::time_point placedAt = std::chrono::steady_clock::now();
    bool firstPixelsSaid = false;
  };

  void buildWindow();
  void widgetsListed(std::vector<WidgetKind> kinds);
  void outcomeArrived(DrawnOutcome outcome);
  void requestFailed(int slot, const std::string& reason);
  void showMessage(const std::string& text);

  Placed* placedBySlot(int slot);
  const WidgetKind* kindNamed(const std::string& kind) const;
  void place(BoardWidget config);
  void removePlaced(std::size_t index);
  void move(std::size_t index, int by);
  void relayout();
  void save();

  void reload(Placed& placed);
  void reloadAll();
  void redrawAll();
  void scheduleEntry(Placed& placed);
  void scheduleReload(Placed& placed, double date);
  void act(int slot, TileAction action);
  void open(const std::string& url);
  double scale() const;
  bool dark() const;

  void showAddDialog();
  void showEditDialog(int slot);
  void askForPhotoAccess();
  void chooseImportFolder();
  void importFolder(const std::filesystem::path& folder);

  BoardOptions options_;
  BoardClock clock_;
  AdwApplication* application_;
  GtkWidget* window_ = nullptr;
  GtkWidget* flow_ = nullptr;
  GtkWidget* toasts_ = nullptr;
  GtkWidget* title_ = nullptr;
  GtkWidget* importBar_ = nullptr;
  GtkWidget* importProgress_ = nullptr;
  std::unique_ptr<ExtensionProcess> process_;
  std::vector<WidgetKind> kinds_;
  bool listed_ = false;
  Board board_;
  std::vector<Placed> placed_;
  int nextSlot_ = 1;
  std::unique_ptr<AddWidgetDialog> addDialog_;
  std::vector<gulong> signalIds_;
  guint dayTimer_ = 0;
  std::unique_ptr<ClockWatch> clockWatch_;
  std::unique_ptr<FolderImport> import_;
};

}  // namespace board
