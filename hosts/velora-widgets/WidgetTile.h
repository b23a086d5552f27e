#pragma once
// One widget on the board: an area at its family's size in points showing the entry that is
// due, the extension process's pixels as a texture at the surface's scale (one image pixel per
// device pixel, never stretched), or a card drawn with cairo saying why there is nothing to show. A
// click opens the link under the pointer; the context menu edits, moves or removes it. The
// tile takes keyboard focus: Enter opens the widget's link, Menu or Shift+F10 its menu; its
// accessible name says which widget it is and what it shows. UI thread only.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ExtensionProcess.h"
#include "gtk/Owned.h"

namespace board {

enum class TileAction { edit, moveEarlier, moveLater, remove };

class WidgetTile {
 public:
  struct Handlers {
    std::function<void(const std::string& url)> open;
    std::function<void(TileAction action)> act;
  };
  // `width` and `height` in points; `cornerRadius` 0 for a family drawn without a container.
  // A lock-screen family (`accessory`) is drawn white on the dark backdrop of a lock screen.
  // `name` says which widget it is ("Velora Photo, Small"), for its accessible name.
  WidgetTile(std::string name, double width, double height, double cornerRadius, bool accessory, bool editable,
             Handlers handlers);
  ~WidgetTile();
  WidgetTile(const WidgetTile&) = delete;
  WidgetTile& operator=(const WidgetTile&) = delete;

  GtkWidget* widget() const { return area_.get(); }

  // New entries; the one due at `now` is shown.
  void setEntries(std::vector<DrawnEntry> entries, double now);
  // A card instead of the entries: "Loading…", or why the widget is unavailable or broken.
  void setStatus(std::string title, std::string detail);
  // Shows the entry due at `now` (the last one whose date has come; the first before any has).
  void showEntryAt(double now);
  // The date of the next entry after `now`, if any.
  std::optional<double> nextEntryDate(double now) const;
  bool showsEntry() const { return !status_ && current_ < entries_.size(); }
  // The pixels shown (for tests and measurements); null when a card is shown.
  const DrawnEntry* shownEntry() const { return showsEntry() ? &entries_[current_] : nullptr; }
  const std::optional<std::pair<std::string, std::string>>& status() const { return status_; }
  // The widget's own link of the shown entry, else its first photo's; none on a card.
  std::optional<std::string> mainLink() const;
  void popUpMenu();
  // Where the tile stands on the board: Move Earlier is offered unless it is the first, Move
  // Later unless it is the last.
  void setPlace(bool first, bool last);
  // Opens the link under (x, y), in points from the tile's top left corner, if any.
  void clicked(double x, double y);
  const Handlers& handlers() const { return handlers_; }
  // The shown entry's texture into `snapshot` (the tile's area snapshots itself so); false
  // when a card is to be drawn instead.
  bool snapshotEntry(GtkSnapshot* snapshot) const;
  // The tile that `widget` is or lies in, if any.
  static WidgetTile* containing(GtkWidget* widget);

 private:
  static void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
  void drawCard(cairo_t* cr, int width, int height) const;
  std::optional<std::string> urlAt(double x, double y) const;
  void describe();

  velora_gtk::Owned<GtkWidget> area_;  // a VeloraWidgetTile (WidgetTile.ui)
  std::string name_;
  double width_, height_, cornerRadius_;
  bool accessory_;
  Handlers handlers_;
  std::vector<DrawnEntry> entries_;
  std::size_t current_ = 0;
  std::optional<std::pair<std::string, std::string>> status_;
};

}  // namespace board
