#include "BoardWindow.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>

#include "AddWidgetDialog.h"
#include "BoardModel.h"
#include "ClockAlarm.h"
#include "ClockWatch.h"
#include "EditWidgetDialog.h"
#include "ExtensionProcess.h"
#include "FamilyNames.h"
#include "FolderImport.h"
#include "LibraryState.h"
#include "PhotoAccess.h"
#include "Timers.h"
#include "WidgetTile.h"
#include "foundation/Calendar.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "gtk/Background.h"
#include "gtk/Owned.h"
#include "widgets/Family.h"
#include "widgets/ReloadDate.h"

namespace board {
class BoardState;
}

struct _VeloraBoardWindow {
  AdwApplicationWindow parent_instance;
  AdwWindowTitle* heading;
  AdwToastOverlay* toasts;
  GtkFlowBox* flow;
  GtkWidget* access_note;
  GtkWidget* import_offer;
  GtkLabel* import_offer_text;
  GtkWidget* import_bar;
  GtkProgressBar* import_progress;
  board::BoardState* state;
};

G_DEFINE_FINAL_TYPE(VeloraBoardWindow, velora_board_window, ADW_TYPE_APPLICATION_WINDOW)

namespace board {

namespace {

// The home screen's spacing between widgets and around them, in points (as the template has it).
constexpr int kSpacing = 22;
// The gallery's previews have slots from here on; the board's widgets have slots below.
constexpr int kFirstPreviewSlot = 1'000'000;
// The first pixels of a placed widget are said on standard error once, for measurements.
using Steady = std::chrono::steady_clock;

// The separator goes in only once there is text before it, so {"a", "b"} with "; " gives "a; b"
// and an empty list gives "".
std::string joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

// What the process clock reads, in seconds since 1970 (a simulated clock when the program
// started one).
double now() { return foundation::Clock::now().secondsSince1970; }

const widgets::FamilyMetrics& metricsOf(const std::string& family) {
  auto known = widgets::familyNamed(family);
  return widgets::metrics(known ? *known : widgets::WidgetFamily::systemSmall);
}

}  // namespace

// The window's own state, beside the GObject; deleted when the window is disposed.
class BoardState {
 public:
  BoardState(VeloraBoardWindow* window, BoardOptions options)
      : window_(window),
        options_(std::move(options)),
        model_(options_.boardFile),
        closing_(velora_gtk::Owned<GCancellable>::adopt(g_cancellable_new())) {
    adw_window_title_set_subtitle(window_->heading, ("Library: " + options_.library.string()).c_str());
    gtk_flow_box_set_sort_func(window_->flow, byPlace, nullptr, nullptr);
    // The library first (made empty on a first start), then the extension that reads it and
    // the watch on it, which needs the library's folder to be there.
    readLibrary([this] { startExtension(); });
    signalIds_.push_back(g_signal_connect(
        adw_style_manager_get_default(), "notify::dark",
        G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { static_cast<BoardState*>(self)->redrawAll(); }), this));
    g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(+[](GObject* shown, GParamSpec*, gpointer) {
                       if (auto* state = VELORA_BOARD_WINDOW(shown)->state) state->redrawAll();
                     }),
                     nullptr);
  }

  ~BoardState() {
    g_cancellable_cancel(closing_.get());
    cancelTimer(presentTimer_);
    for (gulong id : signalIds_) g_signal_handler_disconnect(adw_style_manager_get_default(), id);
  }

  BoardState(const BoardState&) = delete;
  BoardState& operator=(const BoardState&) = delete;

  void present() {
    if (listed_ || startFailed_) return gtk_window_present(gtkWindow());
    presentPending_ = true;
    if (!presentTimer_)
      presentTimer_ = startTimer(2, [this] {
        presentTimer_ = 0;
        presentNow();
      });
  }

  // The window's actions, declared together; their accelerators are the application's.
  static void addActions(VeloraBoardWindow* window) {
    static const GActionEntry actions[] = {
        {"add-widget", &BoardState::on<&BoardState::showAddDialog>, nullptr, nullptr, nullptr, {}},
        {"import", &BoardState::on<&BoardState::chooseImportFolder>, nullptr, nullptr, nullptr, {}},
        {"import-pictures", &BoardState::on<&BoardState::importPictures>, nullptr, nullptr, nullptr, {}},
        {"cancel-import", &BoardState::on<&BoardState::cancelImport>, nullptr, nullptr, nullptr, {}},
        {"photo-access", &BoardState::on<&BoardState::askForPhotoAccess>, nullptr, nullptr, nullptr, {}},
        {"remove-widget", &BoardState::on<&BoardState::removeFocused>, nullptr, nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(window), actions, G_N_ELEMENTS(actions), window);
  }

 private:
  template <void (BoardState::*member)()>
  static void on(GSimpleAction*, GVariant*, gpointer window) {
    if (auto* state = VELORA_BOARD_WINDOW(window)->state) (state->*member)();
  }

  struct Tile {
    std::unique_ptr<WidgetTile> view;
    ClockAlarm entryDue;   // shows the entry whose date comes next
    ClockAlarm reloadDue;  // asks for the timeline again
    Steady::time_point placedAt = Steady::now();
    bool firstPixelsSaid = false;
    std::string links;  // what sayShown() said last
  };

  GtkWindow* gtkWindow() const { return GTK_WINDOW(window_); }

  void startExtension() {
    ExtensionProcess::Options processOptions{options_.widgetHost,          options_.module, options_.library,
                                             options_.timeoutSeconds,      nullptr,         options_.speed,
                                             options_.extensionIdleSeconds};
    if (options_.now || options_.speed != 1) processOptions.simulatedNow = [] { return std::optional<double>(now()); };
    process_ = std::make_unique<ExtensionProcess>(
        processOptions,
        ExtensionProcess::Handlers{[this](std::vector<WidgetKind> kinds) { widgetsListed(std::move(kinds)); },
                                   [this](DrawnOutcome outcome) { outcomeArrived(std::move(outcome)); },
                                   [this](int slot, const std::string& reason) { requestFailed(slot, reason); },
                                   [this] {
                                     readLibrary();
                                     reloadAll();
                                   }});
    process_->listWidgets();
  }

  void presentNow() {
    cancelTimer(presentTimer_);
    if (std::exchange(presentPending_, false)) gtk_window_present(gtkWindow());
  }
  double scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }
  bool dark() const { return adw_style_manager_get_dark(adw_style_manager_get_default()); }

  void showMessage(const std::string& text) {
    foundation::Log::diagnostic(text);
    AdwToast* toast = adw_toast_new(text.c_str());
    adw_toast_set_timeout(toast, 8);
    adw_toast_overlay_add_toast(window_->toasts, toast);
  }

  void showDialog(const char* title, const std::string& text) {
    GtkWidget* dialog = adw_message_dialog_new(gtkWindow(), title, text.c_str());
    adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "ok", "OK");
    gtk_window_present(GTK_WINDOW(dialog));
    foundation::Log::diagnostic(text);
  }

  // The library's state, read (and on a first start made) on a worker; then `then` on the UI
  // thread, after the notes above the widgets follow it.
  void readLibrary(std::function<void()> then = {}) {
    velora_gtk::runInBackground(
        closing_.get(), [folder = options_.library] { return readLibraryState(folder); },
        [this, then = std::move(then)](LibraryState state) {
          if (!state.problem.empty()) showMessage(state.problem);
          if (state.created)
            foundation::Log::diagnosticf("made an empty photo library in %s", options_.library.c_str());
          library_ = state;
          libraryKnown_ = true;
          updateNotes();
          if (then) then();
        });
  }

  // What the board says above the widgets: limited access shows no photos; an empty library
  // can import the person's Pictures folder.
  void updateNotes() {
    bool importing = import_ && import_->running();
    gtk_widget_set_visible(window_->access_note, libraryKnown_ && library_.status == 4);
    bool offer = libraryKnown_ && library_.problem.empty() && library_.images == 0 && !importing && listed_;
    if (offer) {
      std::string text = "The photo library is empty. Import photos, and the widgets show them.";
      if (!options_.pictures.empty()) text += " “Import Pictures” imports " + options_.pictures.string() + ".";
      gtk_label_set_text(window_->import_offer_text, text.c_str());
    }
    gtk_widget_set_visible(window_->import_offer, offer);
    gtk_widget_set_sensitive(GTK_WIDGET(window_->import_offer), !importing);
  }

  void widgetsListed(std::vector<WidgetKind> kinds) {
    kinds_ = std::move(kinds);
    if (listed_) return;  // a restarted process lists the same bundle
    listed_ = true;

    std::vector<OfferedWidget> offered;
    for (const auto& kind : kinds_) offered.push_back({kind.kind, kind.families});
    auto problem = model_.load(offered);
    for (const auto& placed : model_.widgets()) addTile(placed);
    placeTiles();
    sizeToWidgets();
    presentNow();
    if (problem)
      showDialog(problem->find("could not be read") != std::string::npos ? "The Board Could Not Be Read"
                                                                         : "The Board Is Too Long",
                 *problem);
    if (!model_.widgets().empty()) gtk_widget_grab_focus(tiles_.at(model_.widgets().front().slot).view->widget());

    // A jump of the wall clock (or a new zone) moves today's dates and the next midnight.
    clockWatch_ = std::make_unique<ClockWatch>([this] {
      reloadAll();
      scheduleDay();
    });
    scheduleDay();
    updateNotes();
    if (libraryKnown_ && library_.problem.empty() && library_.status == 0) askForPhotoAccess();
  }

  // A new day: the widgets' themes and dates change with it. The widgets are asked half a real
  // second into it, so that the extension's own clock has reached it too.
  void scheduleDay() {
    foundation::Date today = foundation::Clock::now();
    auto midnight = foundation::Calendar::current().startOfNextDay(today);
    foundation::Date due = midnight ? midnight->addingSeconds(0.5 * options_.speed) : today.addingSeconds(86400);
    newDay_.set(due, [this] {
      reloadAll();
      scheduleDay();
    });
  }

  // The window at a size that shows its widgets whole: as wide as the widest (at least three
  // small ones side by side), as tall as they need up to most of a screen; it scrolls beyond.
  // The rows are counted as the flow box lays them out: columns aligned across rows, as many
  // columns as fit.
  void sizeToWidgets() {
    std::vector<imaging::Size> sizes;
    for (const auto& placed : model_.widgets()) sizes.push_back(metricsOf(placed.config.family).size);
    double small = widgets::metrics(widgets::WidgetFamily::systemSmall).size.width;
    double width = 3 * small + 2 * kSpacing;
    for (const auto& size : sizes) width = std::max(width, size.width);
    std::size_t columns = std::max<std::size_t>(1, std::min<std::size_t>(sizes.size(), 12));
    for (; columns > 1; --columns) {
      double line = static_cast<double>(columns - 1) * kSpacing;
      for (std::size_t column = 0; column < columns; ++column) {
        double widest = 0;
        for (std::size_t i = column; i < sizes.size(); i += columns) widest = std::max(widest, sizes[i].width);
        line += widest;
      }
      if (line <= width) break;
    }
    double height = 0;
    for (std::size_t first = 0; first < sizes.size(); first += columns) {
      double tallest = 0;
      for (std::size_t i = first; i < std::min(sizes.size(), first + columns); ++i)
        tallest = std::max(tallest, sizes[i].height);
      height += (first > 0 ? kSpacing : 0) + tallest;
    }
    constexpr double kHeaderAndNote = 47 + 70;  // the header bar, and one note above the widgets
    constexpr double kSlack = 24;               // the window's borders and a scroll bar
    int windowWidth = static_cast<int>(width + 2 * kSpacing + kSlack);
    int windowHeight = static_cast<int>(std::min(860.0, height + 2 * kSpacing + kHeaderAndNote + kSlack));
    gtk_window_set_default_size(gtkWindow(), windowWidth, std::max(windowHeight, 420));
  }

  const WidgetKind* kindNamed(const std::string& kind) const {
    for (const auto& offered : kinds_)
      if (offered.kind == kind) return &offered;
    return nullptr;
  }

  Tile* tileOf(int slot) {
    auto found = tiles_.find(slot);
    return found == tiles_.end() ? nullptr : &found->second;
  }

  void addTile(const PlacedWidget& placed) {
    const BoardWidget& config = placed.config;
    const WidgetKind* kind = kindNamed(config.kind);
    const auto& metrics = metricsOf(config.family);
    int slot = placed.slot;
    std::string name =
        (kind && !kind->displayName.empty() ? kind->displayName : config.kind) + ", " + familyLabel(config.family);
    Tile& tile = tiles_[slot];
    tile.view =
        std::make_unique<WidgetTile>(name, metrics.size.width, metrics.size.height, metrics.cornerRadius,
                                     metrics.accessory, kind && !kind->parameters.empty(),
                                     WidgetTile::Handlers{[this](const std::string& url) { open(url); },
                                                          [this, slot](TileAction action) { act(slot, action); }});
    gtk_widget_set_name(tile.view->widget(), (config.kind + "-" + config.family).c_str());
    gtk_flow_box_append(window_->flow, tile.view->widget());
    // The tile takes the focus, not the flow's cell around it.
    gtk_widget_set_focusable(gtk_widget_get_parent(tile.view->widget()), FALSE);
    if (!kind)
      tile.view->setStatus("Unavailable", "The extension has no widget \"" + config.kind + "\".");
    else if (std::find(kind->families.begin(), kind->families.end(), config.family) == kind->families.end() ||
             !widgets::familyNamed(config.family))
      tile.view->setStatus("Unavailable",
                           kind->displayName + " does not come in the family \"" + config.family + "\".");
    else
      reload(slot);
  }

  void removeTile(int slot) {
    Tile* tile = tileOf(slot);
    if (!tile) return;
    process_->forget(slot);
    tiles_.erase(slot);
  }

  void save() {
    if (auto saved = model_.save(); !saved) showMessage(saved.error().message);
  }

  void reload(int slot) {
    Tile* tile = tileOf(slot);
    const PlacedWidget* placed = model_.find(slot);
    if (!tile || !placed) return;
    tile->reloadDue.cancel();
    if (!kindNamed(placed->config.kind)) return;
    process_->request(slot, placed->config.kind, placed->config.family, "timeline", placed->config.assignments(),
                      scale(), dark());
  }

  void reloadAll() {
    for (const auto& placed : model_.widgets()) reload(placed.slot);
  }

  void redrawAll() {
    if (!process_) return;
    for (const auto& placed : model_.widgets())
      if (Tile* tile = tileOf(placed.slot); tile && tile->view->showsEntry())
        process_->redraw(placed.slot, placed.config.kind, placed.config.family, placed.config.assignments(), scale(),
                         dark());
  }

  void outcomeArrived(DrawnOutcome outcome) {
    // After each answer the next preview may go.
    struct Next {
      BoardState* state;
      ~Next() { state->sendPreview(); }
    } next{this};
    if (outcome.slot >= kFirstPreviewSlot) previewOut_ = false;
    if (addDialog_ && addDialog_->owns(outcome.slot)) return addDialog_->previewArrived(std::move(outcome));
    Tile* tile = tileOf(outcome.slot);
    const PlacedWidget* placed = model_.find(outcome.slot);
    if (!tile || !placed) return;
    std::optional<double> reloadAt;
    if (outcome.request == "timeline") reloadAt = outcome.nextReload;
    if (!outcome.faults.empty()) {
      tile->view->setStatus("This widget is broken", joined(outcome.faults, "; "));
    } else if (outcome.entries.empty()) {
      tile->view->setStatus("Nothing to show", "The widget's timeline has no entries.");
    } else {
      tile->view->setEntries(std::move(outcome.entries), now());
      if (options_.trace) sayShown(*tile, placed->config);
      if (options_.trace && !tile->firstPixelsSaid) {
        tile->firstPixelsSaid = true;
        sayFirstPixels(*tile, placed->config, outcome.seconds, outcome.drawSeconds);
      }
    }
    scheduleEntry(outcome.slot);
    if (reloadAt) scheduleReload(outcome.slot, *reloadAt);
  }

  // With the trace on: what a widget shows, said in the log when its links change (for measurements: a
  // photo shown is a link with the photo's identifier).
  static void sayShown(Tile& tile, const BoardWidget& config) {
    std::string links;
    if (const DrawnEntry* entry = tile.view->shownEntry()) {
      if (entry->widgetURL) links = *entry->widgetURL;
      for (const auto& link : entry->links) links += (links.empty() ? "" : " ") + link.url;
    }
    if (links == tile.links) return;
    tile.links = links;
    foundation::Log::diagnosticf("%s %s links %s", config.kind.c_str(), config.family.c_str(),
                                 links.empty() ? "nothing" : links.c_str());
  }

  // Said once the frame with the widget's first pixels has been drawn.
  static void sayFirstPixels(const Tile& tile, const BoardWidget& config, double request, double drawing) {
    auto said = std::make_unique<std::function<void()>>(
        [request, drawing, placedAt = tile.placedAt, kind = config.kind, family = config.family] {
          double seconds = std::chrono::duration<double>(Steady::now() - placedAt).count();
          foundation::Log::diagnosticf(
              "first pixels of %s %s after %.3f s (its timeline request %.3f s, its drawing "
              "%.3f s)",
              kind.c_str(), family.c_str(), seconds, request, drawing);
        });
    gtk_widget_add_tick_callback(
        tile.view->widget(),
        +[](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        said.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void requestFailed(int slot, const std::string& reason) {
    struct Next {
      BoardState* state;
      ~Next() { state->sendPreview(); }
    } next{this};
    if (slot >= kFirstPreviewSlot) previewOut_ = false;
    if (addDialog_ && addDialog_->owns(slot)) return addDialog_->previewFailed(slot, reason);
    if (slot < 0) {
      if (!listed_) {
        startFailed_ = true;
        presentNow();
        showDialog("The Widgets Could Not Be Started", reason);
      } else
        foundation::Log::diagnostic(reason);
      return;
    }
    Tile* tile = tileOf(slot);
    const PlacedWidget* placed = model_.find(slot);
    if (!tile || !placed) return;
    foundation::Log::diagnosticf("%s %s: %s", placed->config.kind.c_str(), placed->config.family.c_str(),
                                 reason.c_str());
    tile->view->setStatus("Unavailable", reason);
    // The next reload starts the extension again.
    scheduleReload(slot, now() + widgets::kRetryReloadSeconds);
  }

  void scheduleEntry(int slot) {
    Tile* tile = tileOf(slot);
    if (!tile) return;
    tile->entryDue.cancel();
    auto next = tile->view->nextEntryDate(now());
    if (!next) return;
    tile->entryDue.set(foundation::Date{*next}, [this, slot] {
      Tile* due = tileOf(slot);
      if (!due) return;
      due->view->showEntryAt(now());
      scheduleEntry(slot);
    });
  }

  void scheduleReload(int slot, double date) {
    Tile* tile = tileOf(slot);
    if (!tile) return;
    tile->reloadDue.set(foundation::Date{date}, [this, slot] { reload(slot); });
  }

  void act(int slot, TileAction action) {
    switch (action) {
      case TileAction::edit:
        return showEditDialog(slot);
      case TileAction::moveEarlier:
        return move(slot, -1);
      case TileAction::moveLater:
        return move(slot, 1);
      case TileAction::remove:
        return remove(slot);
    }
  }

  void remove(int slot) {
    // The focus goes on to the next widget (or the one before), as a list's does.
    const PlacedWidget* next = model_.neighbour(slot, 1);
    if (!next) next = model_.neighbour(slot, -1);
    int focusSlot = next ? next->slot : 0;
    if (!model_.remove(slot)) return;
    removeTile(slot);
    placeTiles();
    save();
    if (Tile* focused = tileOf(focusSlot)) gtk_widget_grab_focus(focused->view->widget());
  }

  void move(int slot, int by) {
    if (!model_.move(slot, by)) return;
    placeTiles();
    save();
    if (Tile* moved = tileOf(slot)) gtk_widget_grab_focus(moved->view->widget());
  }

  // Puts the tiles in the board's order and tells each whether it is the first or the last,
  // for its Move Earlier and Move Later. The tiles stay in their cells (taken out, a tile
  // would lose its menu's actions); the flow box sorts the cells by each tile's place.
  void placeTiles() {
    const auto& widgets = model_.widgets();
    for (std::size_t index = 0; index < widgets.size(); ++index)
      if (Tile* tile = tileOf(widgets[index].slot)) {
        g_object_set_data(G_OBJECT(tile->view->widget()), kPlaceKey, GINT_TO_POINTER(static_cast<int>(index)));
        tile->view->setPlace(index == 0, index + 1 == widgets.size());
      }
    gtk_flow_box_invalidate_sort(window_->flow);
  }

  static constexpr const char* kPlaceKey = "velora-board-place";
  static int byPlace(GtkFlowBoxChild* a, GtkFlowBoxChild* b, gpointer) {
    auto place = [](GtkFlowBoxChild* cell) {
      return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(gtk_flow_box_child_get_child(cell)), kPlaceKey));
    };
    return place(a) - place(b);
  }

  void removeFocused() {
    WidgetTile* focused = WidgetTile::containing(gtk_window_get_focus(gtkWindow()));
    for (const auto& [slot, tile] : tiles_)
      if (tile.view.get() == focused) return remove(slot);
  }

  void open(const std::string& url) {
    if (options_.trace) foundation::Log::diagnosticf("opening %s", url.c_str());
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
      showMessage("Cannot open " + url + ": " + (error ? error->message : "no program handles it"));
      g_clear_error(&error);
    }
  }

  void showAddDialog() {
    if (!listed_) return;
    if (addDialog_) return addDialog_->present();
    addDialog_ = std::make_unique<AddWidgetDialog>(
        gtkWindow(), kinds_, kFirstPreviewSlot,
        AddWidgetDialog::Handlers{[this](int slot, const std::string& kind, const std::string& family) {
                                    previews_.push_back({slot, kind, family});
                                    sendPreview();
                                  },
                                  [this](const std::string& kind, const std::string& family) {
                                    add(kind, family);
                                    // The gallery closes, so the board shows its new widget at
                                    // once (a covered window may get no frames to draw it in).
                                    closeGallery_.set(foundation::Clock::now(), [this] { closeAddDialog(); });
                                  },
                                  [this] { closeAddDialog(); }});
    // The gallery asks for its previews while it is made, before it is the board's gallery.
    sendPreview();
    addDialog_->present();
  }

  void add(const std::string& kind, const std::string& family) {
    auto slot = model_.add(BoardWidget{kind, family, nlohmann::json::object()});
    if (!slot) return showMessage(slot.error().message);
    addTile(*model_.find(*slot));
    placeTiles();
    save();
    gtk_widget_grab_focus(tiles_.at(*slot).view->widget());
  }

  void closeAddDialog() {
    addDialog_.reset();
    previews_.clear();
  }

  // The gallery's previews go to the extension process one at a time, and only while nothing
  // else waits for it: the process answers in order, so a widget just added waits behind one
  // preview at most, never behind the whole gallery's.
  void sendPreview() {
    if (previewOut_ || process_->pending() > 0 || previews_.empty() || !addDialog_) return;
    Preview next = previews_.front();
    previews_.pop_front();
    previewOut_ = true;
    process_->request(next.slot, next.kind, next.family, "snapshot", {}, scale(), dark());
  }

  void showEditDialog(int slot) {
    const PlacedWidget* placed = model_.find(slot);
    const WidgetKind* kind = placed ? kindNamed(placed->config.kind) : nullptr;
    if (!kind || kind->parameters.empty()) return;
    showEditWidget(gtkWindow(), *kind, placed->config.parameters, [this, slot](nlohmann::json parameters) {
      if (!model_.setParameters(slot, std::move(parameters))) return;
      save();
      reload(slot);
    });
  }

  void askForPhotoAccess() {
    askPhotoAccess(gtkWindow(), options_.library, library_.status != 0, [this](const std::string& outcome) {
      if (!outcome.empty()) showMessage(outcome);
      readLibrary();
      reloadAll();
    });
  }

  void chooseImportFolder() {
    if (import_ && import_->running()) return showMessage("An import is already running.");
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Import a Folder", gtkWindow(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Import", "_Cancel");
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer self) {
                       auto* state = static_cast<BoardState*>(self);
                       if (response == GTK_RESPONSE_ACCEPT) {
                         auto file =
                             velora_gtk::Owned<GFile>::adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
                         char* path = file ? g_file_get_path(file.get()) : nullptr;
                         if (path) state->importFolder(path);
                         g_free(path);
                       }
                       // The chooser is released by the reference it was made with.
                       velora_gtk::Owned<GtkNativeDialog>::adopt(dialog);
                     }),
                     this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

  void importPictures() {
    std::error_code ec;
    if (options_.pictures.empty() || !std::filesystem::is_directory(options_.pictures, ec)) return chooseImportFolder();
    importFolder(options_.pictures);
  }

  void cancelImport() {
    if (import_) import_->cancel();
  }

  void importFolder(const std::filesystem::path& folder) {
    if (!import_)
      import_ = std::make_unique<FolderImport>(
          options_.self, options_.library,
          FolderImport::Handlers{[this](std::size_t done, std::size_t total) {
                                   double fraction = total ? static_cast<double>(done) / total : 0;
                                   gtk_progress_bar_set_fraction(window_->import_progress, fraction);
                                   std::string text =
                                       "Importing: " + std::to_string(done) + " of " + std::to_string(total);
                                   gtk_progress_bar_set_text(window_->import_progress, text.c_str());
                                 },
                                 [this](const std::string& summary, bool changed) {
                                   gtk_widget_set_visible(window_->import_bar, FALSE);
                                   showMessage(summary);
                                   readLibrary();
                                   if (changed) reloadAll();
                                 }});
    gtk_progress_bar_set_fraction(window_->import_progress, 0);
    gtk_progress_bar_set_text(window_->import_progress, ("Importing " + folder.string()).c_str());
    if (import_->start(folder)) gtk_widget_set_visible(window_->import_bar, TRUE);
    updateNotes();
  }

  VeloraBoardWindow* window_;
  BoardOptions options_;
  BoardModel model_;
  velora_gtk::Owned<GCancellable> closing_;  // cancelled when the window goes: no late results
  std::unique_ptr<ExtensionProcess> process_;
  std::vector<WidgetKind> kinds_;
  bool listed_ = false;
  bool startFailed_ = false;
  bool presentPending_ = false;
  guint presentTimer_ = 0;
  LibraryState library_;
  bool libraryKnown_ = false;
  std::map<int, Tile> tiles_;  // by slot
  std::unique_ptr<AddWidgetDialog> addDialog_;
  struct Preview {
    int slot;
    std::string kind, family;
  };
  std::deque<Preview> previews_;  // the gallery's previews not yet sent
  bool previewOut_ = false;       // one preview sent and not yet answered
  std::vector<gulong> signalIds_;
  ClockAlarm newDay_;        // reloads every widget when a new day begins
  ClockAlarm closeGallery_;  // closes the gallery after an add, from the loop
  std::unique_ptr<ClockWatch> clockWatch_;
  std::unique_ptr<FolderImport> import_;
};

void presentBoard(VeloraBoardWindow* window) {
  if (window->state) window->state->present();
}

VeloraBoardWindow* boardWindowNew(AdwApplication* application, const BoardOptions& options) {
  auto* window = VELORA_BOARD_WINDOW(g_object_new(VELORA_TYPE_BOARD_WINDOW, "application", application, nullptr));
  window->state = new BoardState(window, options);
  return window;
}

}  // namespace board

static void velora_board_window_dispose(GObject* object) {
  auto* window = VELORA_BOARD_WINDOW(object);
  delete std::exchange(window->state, nullptr);
  gtk_widget_dispose_template(GTK_WIDGET(window), VELORA_TYPE_BOARD_WINDOW);
  G_OBJECT_CLASS(velora_board_window_parent_class)->dispose(object);
}

static void velora_board_window_class_init(VeloraBoardWindowClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = velora_board_window_dispose;
  auto* widgets = GTK_WIDGET_CLASS(klass);
  gtk_widget_class_set_template_from_resource(widgets, "/org/velora/Widgets/BoardWindow.ui");
  gtk_widget_class_bind_template_child(widgets, VeloraBoardWindow, heading);
  gtk_widget_class_bind_template_child(widgets, VeloraBoardWindow, toasts);
  gtk_widget_class_bind_template_child(widgets, VeloraBoardWindow, flow);
  gtk_widget_class_bind_template_child(widgets, VeloraBoardWindow, access_note);
  gtk_widget_class_bind_template_child(widgets, VeloraBoardWindow, import_offer);
  gtk_widget_class_bind_template_child(widgets, VeloraBoardWindow, import_offer_text);
  gtk_widget_class_bind_template_child(widgets, VeloraBoardWindow, import_bar);
  gtk_widget_class_bind_template_child(widgets, VeloraBoardWindow, import_progress);
}

static void velora_board_window_init(VeloraBoardWindow* window) {
  gtk_widget_init_template(GTK_WIDGET(window));
  board::BoardState::addActions(window);
}
