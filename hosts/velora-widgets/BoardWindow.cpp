#include "BoardWindow.h"

#include <cmath>
#include <cstdio>

#include "AddWidgetDialog.h"
#include "ClockWatch.h"
#include "EditWidgetDialog.h"
#include "FolderImport.h"
#include "PhotoAccess.h"
#include "Timers.h"
#include "widgets/Family.h"
#include "widgets/ReloadDate.h"

namespace board {

namespace {

// The home screen's spacing between widgets and around them, in points.
constexpr int kSpacing = 22;

std::string joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

}  // namespace

BoardWindow::BoardWindow(AdwApplication* application, BoardOptions options)
    : options_(std::move(options)), clock_(options_.now, options_.speed), application_(application) {
  buildWindow();
  ExtensionProcess::Options processOptions{options_.widgetHost,          options_.module, options_.library,
                                           options_.timeoutSeconds,      nullptr,         options_.speed,
                                           options_.extensionIdleSeconds};
  if (clock_.simulated()) processOptions.simulatedNow = [this] { return std::optional<double>(clock_.now()); };
  process_ = std::make_unique<ExtensionProcess>(
      processOptions,
      ExtensionProcess::Handlers{[this](std::vector<WidgetKind> kinds) { widgetsListed(std::move(kinds)); },
                                 [this](DrawnOutcome outcome) { outcomeArrived(std::move(outcome)); },
                                 [this](int slot, const std::string& reason) { requestFailed(slot, reason); },
                                 [this] { reloadAll(); }});
  process_->listWidgets();
}

BoardWindow::~BoardWindow() {
  for (auto& placed : placed_) {
    cancelTimer(placed.entryTimer);
    cancelTimer(placed.reloadTimer);
  }
  cancelTimer(dayTimer_);
  for (gulong id : signalIds_) g_signal_handler_disconnect(adw_style_manager_get_default(), id);
}

void BoardWindow::buildWindow() {
  window_ = adw_application_window_new(GTK_APPLICATION(application_));
  gtk_window_set_title(GTK_WINDOW(window_), "Widgets");
  gtk_window_set_default_size(GTK_WINDOW(window_), 3 * 158 + 4 * kSpacing + 40, 720);

  GtkWidget* header = adw_header_bar_new();
  title_ = adw_window_title_new("Widgets", ("Library: " + options_.library.string()).c_str());
  adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), title_);

  GtkWidget* add = gtk_button_new_from_icon_name("list-add-symbolic");
  gtk_widget_set_tooltip_text(add, "Add Widget");
  gtk_actionable_set_action_name(GTK_ACTIONABLE(add), "win.add-widget");
  adw_header_bar_pack_start(ADW_HEADER_BAR(header), add);

  GMenu* menu = g_menu_new();
  g_menu_append(menu, "Add Widget…", "win.add-widget");
  g_menu_append(menu, "Import a Folder…", "win.import");
  g_menu_append(menu, "Photo Access…", "win.photo-access");
  GtkWidget* menuButton = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(menuButton), "open-menu-symbolic");
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menuButton), G_MENU_MODEL(menu));
  g_object_unref(menu);
  adw_header_bar_pack_end(ADW_HEADER_BAR(header), menuButton);

  struct Entry {
    const char* name;
    void (BoardWindow::*run)();
  };
  for (Entry entry :
       {Entry{"add-widget", &BoardWindow::showAddDialog}, Entry{"import", &BoardWindow::chooseImportFolder},
        Entry{"photo-access", &BoardWindow::askForPhotoAccess}}) {
    GSimpleAction* action = g_simple_action_new(entry.name, nullptr);
    auto* run = new Entry(entry);
    g_object_set_data_full(G_OBJECT(action), "board-run", run, [](gpointer data) { delete static_cast<Entry*>(data); });
    g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* activated, GVariant*, gpointer self) {
                       auto* chosen = static_cast<Entry*>(g_object_get_data(G_OBJECT(activated), "board-run"));
                       (static_cast<BoardWindow*>(self)->*(chosen->run))();
                     }),
                     this);
    g_action_map_add_action(G_ACTION_MAP(window_), G_ACTION(action));
    g_object_unref(action);
  }

  flow_ = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(flow_), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(flow_), FALSE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(flow_), kSpacing);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(flow_), kSpacing);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(flow_), 12);
  gtk_widget_set_valign(flow_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(flow_, kSpacing);
  gtk_widget_set_margin_bottom(flow_, kSpacing);
  gtk_widget_set_margin_start(flow_, kSpacing);
  gtk_widget_set_margin_end(flow_, kSpacing);
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), flow_);
  gtk_widget_set_vexpand(scrolled, TRUE);

  // The import's progress, shown while a folder is imported.
  importBar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_margin_start(importBar_, 12);
  gtk_widget_set_margin_end(importBar_, 12);
  gtk_widget_set_margin_top(importBar_, 6);
  gtk_widget_set_margin_bottom(importBar_, 6);
  importProgress_ = gtk_progress_bar_new();
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(importProgress_), TRUE);
  gtk_widget_set_hexpand(importProgress_, TRUE);
  gtk_widget_set_valign(importProgress_, GTK_ALIGN_CENTER);
  GtkWidget* cancel = gtk_button_new_with_label("Cancel");
  g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     auto* board = static_cast<BoardWindow*>(self);
                     if (board->import_) board->import_->cancel();
                   }),
                   this);
  gtk_box_append(GTK_BOX(importBar_), importProgress_);
  gtk_box_append(GTK_BOX(importBar_), cancel);
  gtk_widget_set_visible(importBar_, FALSE);

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(content), header);
  gtk_box_append(GTK_BOX(content), importBar_);
  gtk_box_append(GTK_BOX(content), scrolled);
  toasts_ = adw_toast_overlay_new();
  adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(toasts_), content);
  adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_), toasts_);

  // Light and dark follow the desktop; a new scale draws the widgets again at it.
  auto redraw = G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { static_cast<BoardWindow*>(self)->redrawAll(); });
  signalIds_.push_back(g_signal_connect(adw_style_manager_get_default(), "notify::dark", redraw, this));
  g_signal_connect(window_, "notify::scale-factor", redraw, this);
}

void BoardWindow::present() { gtk_window_present(GTK_WINDOW(window_)); }

double BoardWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(window_)); }

bool BoardWindow::dark() const { return adw_style_manager_get_dark(adw_style_manager_get_default()); }

void BoardWindow::showMessage(const std::string& text) {
  std::fprintf(stderr, "velora-widgets: %s\n", text.c_str());
  AdwToast* toast = adw_toast_new(text.c_str());
  adw_toast_set_timeout(toast, 8);
  adw_toast_overlay_add_toast(ADW_TOAST_OVERLAY(toasts_), toast);
}

void BoardWindow::widgetsListed(std::vector<WidgetKind> kinds) {
  kinds_ = std::move(kinds);
  if (listed_) return;  // a restarted process lists the same bundle
  listed_ = true;

  LoadedBoard loaded = loadBoard(options_.boardFile);
  if (loaded.problem) {
    GtkWidget* dialog = adw_message_dialog_new(GTK_WINDOW(window_),
                                               loaded.board ? "The Board Is Too Long" : "The Board Could Not Be Read",
                                               loaded.problem->c_str());
    adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "ok", "OK");
    gtk_window_present(GTK_WINDOW(dialog));
    std::fprintf(stderr, "velora-widgets: %s\n", loaded.problem->c_str());
  }
  if (loaded.board) {
    board_ = std::move(*loaded.board);
  } else {
    std::vector<OfferedWidget> offered;
    for (const auto& kind : kinds_) offered.push_back({kind.kind, kind.families});
    board_ = defaultBoard(offered);
  }
  for (const auto& config : std::vector<BoardWidget>(board_.widgets)) place(config);
  if (!loaded.board || loaded.problem) save();

  clockWatch_ = std::make_unique<ClockWatch>([this] { reloadAll(); });
  auto scheduleDay = std::make_shared<std::function<void()>>();
  *scheduleDay = [this, scheduleDay] {
    // A new day: the widgets' themes and dates change with it.
    GDateTime* now = g_date_time_new_from_unix_local(static_cast<gint64>(clock_.now()));
    GDateTime* midnight = g_date_time_new_local(g_date_time_get_year(now), g_date_time_get_month(now),
                                                g_date_time_get_day_of_month(now), 0, 0, 0);
    GDateTime* next = g_date_time_add_days(midnight, 1);
    double at = static_cast<double>(g_date_time_to_unix(next));
    g_date_time_unref(now);
    g_date_time_unref(midnight);
    g_date_time_unref(next);
    dayTimer_ = startTimer(clock_.realSecondsUntil(at) + 0.5, [this, scheduleDay] {
      dayTimer_ = 0;
      reloadAll();
      (*scheduleDay)();
    });
  };
  (*scheduleDay)();

  if (photoAccessStatus(options_.library) == 0) askForPhotoAccess();
}

const WidgetKind* BoardWindow::kindNamed(const std::string& kind) const {
  for (const auto& offered : kinds_)
    if (offered.kind == kind) return &offered;
  return nullptr;
}

BoardWindow::Placed* BoardWindow::placedBySlot(int slot) {
  for (auto& placed : placed_)
    if (placed.slot == slot) return &placed;
  return nullptr;
}

void BoardWindow::place(BoardWidget config) {
  auto family = widgets::familyNamed(config.family);
  const WidgetKind* kind = kindNamed(config.kind);
  const auto& metrics = widgets::metrics(family ? *family : widgets::WidgetFamily::systemSmall);
  int slot = nextSlot_++;
  Placed placed{config, slot, nullptr, 0, 0};
  placed.tile =
      std::make_unique<WidgetTile>(metrics.size.width, metrics.size.height, metrics.cornerRadius, metrics.accessory,
                                   kind && !kind->parameters.empty(),
                                   WidgetTile::Handlers{[this](const std::string& url) { open(url); },
                                                        [this, slot](TileAction action) { act(slot, action); }});
  gtk_widget_set_name(placed.tile->widget(), (config.kind + "-" + config.family).c_str());
  gtk_flow_box_append(GTK_FLOW_BOX(flow_), placed.tile->widget());
  placed_.push_back(std::move(placed));
  Placed& added = placed_.back();
  if (!kind)
    added.tile->setStatus("Unavailable", "The extension has no widget \"" + config.kind + "\".");
  else if (!family || std::find(kind->families.begin(), kind->families.end(), config.family) == kind->families.end())
    added.tile->setStatus("Unavailable", kind->displayName + " does not come in the family \"" + config.family + "\".");
  else
    reload(added);
}

void BoardWindow::reload(Placed& placed) {
  cancelTimer(placed.reloadTimer);
  if (!kindNamed(placed.config.kind)) return;
  process_->request(placed.slot, placed.config.kind, placed.config.family, "timeline", placed.config.assignments(),
                    scale(), dark());
}

void BoardWindow::reloadAll() {
  for (auto& placed : placed_) reload(placed);
}

void BoardWindow::redrawAll() {
  for (auto& placed : placed_)
    if (placed.tile->showsEntry())
      process_->redraw(placed.slot, placed.config.kind, placed.config.family, placed.config.assignments(), scale(),
                       dark());
}

void BoardWindow::outcomeArrived(DrawnOutcome outcome) {
  if (addDialog_ && addDialog_->owns(outcome.slot)) return addDialog_->previewArrived(std::move(outcome));
  Placed* placed = placedBySlot(outcome.slot);
  if (!placed) return;
  double now = clock_.now();
  std::optional<double> reloadAt;
  if (outcome.request == "timeline") reloadAt = outcome.nextReload;
  if (!outcome.faults.empty()) {
    placed->tile->setStatus("This widget is broken", joined(outcome.faults, "; "));
  } else if (outcome.entries.empty()) {
    placed->tile->setStatus("Nothing to show", "The widget's timeline has no entries.");
  } else {
    placed->tile->setEntries(std::move(outcome.entries), now);
    if (!placed->firstPixelsSaid) {
      placed->firstPixelsSaid = true;
      double request = outcome.seconds, drawing = outcome.drawSeconds;
      auto placedAt = placed->placedAt;
      // Said once the frame with the pixels has been drawn.
      gtk_widget_add_tick_callback(
          placed->tile->widget(),
          +[](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
            auto* said = static_cast<std::function<void()>*>(data);
            (*said)();
            return G_SOURCE_REMOVE;
          },
          new std::function<void()>(
              [request, drawing, placedAt, kind = placed->config.kind, family = placed->config.family] {
                double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - placedAt).count();
                std::fprintf(stderr,
                             "velora-widgets: first pixels of %s %s after %.3f s (its timeline request %.3f s, its "
                             "drawing %.3f s)\n",
                             kind.c_str(), family.c_str(), seconds, request, drawing);
              }),
          [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }
  }
  scheduleEntry(*placed);
  if (reloadAt) scheduleReload(*placed, *reloadAt);
}

void BoardWindow::requestFailed(int slot, const std::string& reason) {
  if (addDialog_ && addDialog_->owns(slot)) return addDialog_->previewFailed(slot, reason);
  if (slot < 0) {
    if (!listed_) {
      GtkWidget* dialog =
          adw_message_dialog_new(GTK_WINDOW(window_), "The Widgets Could Not Be Started", reason.c_str());
      adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(dialog), "ok", "OK");
      gtk_window_present(GTK_WINDOW(dialog));
    }
    std::fprintf(stderr, "velora-widgets: %s\n", reason.c_str());
    return;
  }
  Placed* placed = placedBySlot(slot);
  if (!placed) return;
  std::fprintf(stderr, "velora-widgets: %s %s: %s\n", placed->config.kind.c_str(), placed->config.family.c_str(),
               reason.c_str());
  placed->tile->setStatus("Unavailable", reason);
  // The next reload starts the extension again.
  scheduleReload(*placed, clock_.now() + widgets::kRetryReloadSeconds);
}

void BoardWindow::scheduleEntry(Placed& placed) {
  cancelTimer(placed.entryTimer);
  auto next = placed.tile->nextEntryDate(clock_.now());
  if (!next) return;
  int slot = placed.slot;
  placed.entryTimer = startTimer(clock_.realSecondsUntil(*next), [this, slot] {
    Placed* due = placedBySlot(slot);
    if (!due) return;
    due->entryTimer = 0;
    due->tile->showEntryAt(clock_.now());
    scheduleEntry(*due);
  });
}

void BoardWindow::scheduleReload(Placed& placed, double date) {
  cancelTimer(placed.reloadTimer);
  int slot = placed.slot;
  placed.reloadTimer = startTimer(clock_.realSecondsUntil(date), [this, slot] {
    Placed* due = placedBySlot(slot);
    if (!due) return;
    due->reloadTimer = 0;
    reload(*due);
  });
}

void BoardWindow::act(int slot, TileAction action) {
  for (std::size_t index = 0; index < placed_.size(); ++index) {
    if (placed_[index].slot != slot) continue;
    switch (action) {
      case TileAction::edit:
        return showEditDialog(slot);
      case TileAction::moveEarlier:
        return move(index, -1);
      case TileAction::moveLater:
        return move(index, 1);
      case TileAction::remove:
        return removePlaced(index);
    }
  }
}

void BoardWindow::removePlaced(std::size_t index) {
  Placed& placed = placed_[index];
  cancelTimer(placed.entryTimer);
  cancelTimer(placed.reloadTimer);
  process_->forget(placed.slot);
  placed_.erase(placed_.begin() + static_cast<std::ptrdiff_t>(index));
  save();
}

void BoardWindow::move(std::size_t index, int by) {
  std::ptrdiff_t target = static_cast<std::ptrdiff_t>(index) + by;
  if (target < 0 || target >= static_cast<std::ptrdiff_t>(placed_.size())) return;
  std::swap(placed_[index], placed_[static_cast<std::size_t>(target)]);
  relayout();
  save();
}

void BoardWindow::relayout() {
  for (auto& placed : placed_) {
    GtkWidget* child = gtk_widget_get_parent(placed.tile->widget());
    g_object_ref(placed.tile->widget());
    gtk_flow_box_remove(GTK_FLOW_BOX(flow_), child);
  }
  for (auto& placed : placed_) {
    gtk_flow_box_append(GTK_FLOW_BOX(flow_), placed.tile->widget());
    g_object_unref(placed.tile->widget());
  }
}

void BoardWindow::save() {
  board_.widgets.clear();
  for (const auto& placed : placed_) board_.widgets.push_back(placed.config);
  if (auto saved = saveBoard(board_, options_.boardFile); !saved) showMessage(saved.error().message);
}

void BoardWindow::open(const std::string& url) {
  std::fprintf(stderr, "velora-widgets: opening %s\n", url.c_str());
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    showMessage("Cannot open " + url + ": " + (error ? error->message : "no program handles it"));
    g_clear_error(&error);
  }
}

void BoardWindow::showAddDialog() {
  if (!listed_) return;
  if (addDialog_) return addDialog_->present();
  addDialog_ = std::make_unique<AddWidgetDialog>(
      GTK_WINDOW(window_), kinds_, 1'000'000,
      AddWidgetDialog::Handlers{[this](int slot, const std::string& kind, const std::string& family) {
                                  process_->request(slot, kind, family, "snapshot", {}, scale(), dark());
                                },
                                [this](const std::string& kind, const std::string& family) {
                                  if (placed_.size() >= kMaxBoardWidgets)
                                    return showMessage("The board holds " + std::to_string(kMaxBoardWidgets) +
                                                       " widgets, as many as it shows. Remove one first.");
                                  place(BoardWidget{kind, family, nlohmann::json::object()});
                                  save();
                                },
                                [this] { addDialog_.reset(); }});
  addDialog_->present();
}

void BoardWindow::showEditDialog(int slot) {
  Placed* placed = placedBySlot(slot);
  const WidgetKind* kind = placed ? kindNamed(placed->config.kind) : nullptr;
  if (!kind || kind->parameters.empty()) return;
  showEditWidget(GTK_WINDOW(window_), *kind, placed->config.parameters, [this, slot](nlohmann::json parameters) {
    Placed* edited = placedBySlot(slot);
    if (!edited) return;
    edited->config.parameters = std::move(parameters);
    save();
    reload(*edited);
  });
}

void BoardWindow::askForPhotoAccess() {
  askPhotoAccess(GTK_WINDOW(window_), options_.library, [this](const std::string& outcome) {
    if (!outcome.empty()) showMessage(outcome);
    reloadAll();
  });
}

void BoardWindow::chooseImportFolder() {
  if (import_ && import_->running()) return showMessage("An import is already running.");
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      "Import a Folder", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Import", "_Cancel");
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer self) {
                     auto* board = static_cast<BoardWindow*>(self);
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
                       char* path = g_file_get_path(file);
                       if (path) board->importFolder(path);
                       g_free(path);
                       g_object_unref(file);
                     }
                     g_object_unref(dialog);
                   }),
                   this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void BoardWindow::importFolder(const std::filesystem::path& folder) {
  if (!import_)
    import_ = std::make_unique<FolderImport>(
        options_.self, options_.library,
        FolderImport::Handlers{[this](std::size_t done, std::size_t total) {
                                 double fraction = total ? static_cast<double>(done) / total : 0;
                                 gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(importProgress_), fraction);
                                 std::string text =
                                     "Importing: " + std::to_string(done) + " of " + std::to_string(total);
                                 gtk_progress_bar_set_text(GTK_PROGRESS_BAR(importProgress_), text.c_str());
                               },
                               [this](const std::string& summary, bool changed) {
                                 gtk_widget_set_visible(importBar_, FALSE);
                                 showMessage(summary);
                                 if (changed) reloadAll();
                               }});
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(importProgress_), 0);
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(importProgress_), ("Importing " + folder.string()).c_str());
  if (import_->start(folder)) gtk_widget_set_visible(importBar_, TRUE);
}

}  // namespace board
