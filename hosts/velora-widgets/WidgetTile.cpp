/*
 * Puts one widget of the board on screen as a GTK drawing area paired with a C++ object that holds
 * its state. The GObject subclass takes clicks, keys and menu actions and forwards them through
 * its owner pointer to the WidgetTile, which answers through its handlers. Entries and status
 * compete for the same area: while a status is set the card is drawn, otherwise the current
 * entry's texture goes straight into the snapshot. Changes to either queue a redraw and refresh
 * the accessible name. The two objects can end at different times, so the owner pointer is cleared
 * on destruction and tested before each use.
 */
#include "WidgetTile.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "gtk/Owned.h"
#include "gtk/Rect.h"
#include "views/Render.h"

namespace board {

namespace {

// Adds the outline to the current path without filling it. The new sub-path keeps cairo from
// drawing a line from an earlier point to the first arc; the arcs then run clockwise from the top
// right corner, and cairo joins each to the next with the straight edge between them.
void roundedRectangle(cairo_t* cr, double width, double height, double radius) {
  if (radius <= 0) {
    cairo_rectangle(cr, 0, 0, width, height);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, width - radius, radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, width - radius, height - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, radius, height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

}  // namespace board

// The tile's widget: a drawing area whose entry is a texture node (the card is its cairo
// drawing), built from WidgetTile.ui. Its actions and their keys are declared together in
// class_init; they act on the WidgetTile that owns it.
struct _VeloraWidgetTile {
  GtkDrawingArea parent_instance;
  GtkWidget* menu;           // the context menu, a child of the tile
  board::WidgetTile* owner;  // null once the WidgetTile is gone
};
G_DECLARE_FINAL_TYPE(VeloraWidgetTile, velora_widget_tile, VELORA, WIDGET_TILE, GtkDrawingArea)
G_DEFINE_FINAL_TYPE(VeloraWidgetTile, velora_widget_tile, GTK_TYPE_DRAWING_AREA)

namespace {

using board::TileAction;

// Installed actions carry no user data, so the action is a template argument: each TileAction gets
// its own plain function to register.
template <TileAction action>
void actOnTile(GtkWidget* widget, const char*, GVariant*) {
  if (auto* tile = VELORA_WIDGET_TILE(widget)->owner) tile->handlers().act(action);
}

// Without a main link, as on a status card, the key press does nothing.
void openTileLink(GtkWidget* widget, const char*, GVariant*) {
  if (auto* tile = VELORA_WIDGET_TILE(widget)->owner)
    if (auto url = tile->mainLink()) tile->handlers().open(*url);
}

void showTileMenu(GtkWidget* widget, const char*, GVariant*) {
  if (auto* tile = VELORA_WIDGET_TILE(widget)->owner) tile->popUpMenu();
}

void tile_clicked(GtkGestureClick*, int, double x, double y, VeloraWidgetTile* widget) {
  if (widget->owner) widget->owner->clicked(x, y);
}

// The menu points at a one-by-one rectangle under the pointer, in the tile's own coordinates; the
// keyboard path, popUpMenu(), has no pointer and uses the middle instead.
void tile_menu_pressed(GtkGestureClick*, int, double x, double y, VeloraWidgetTile* widget) {
  GdkRectangle at{static_cast<int>(x), static_cast<int>(y), 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(widget->menu), &at);
  gtk_popover_popup(GTK_POPOVER(widget->menu));
}

}  // namespace

static void velora_widget_tile_init(VeloraWidgetTile* widget) { gtk_widget_init_template(GTK_WIDGET(widget)); }

// The popover is parented directly to the drawing area, which does not manage children, so it has
// to be unparented by hand before the widget is finalized. Dispose can run more than once;
// clearing the pointer makes the second run harmless.
static void velora_widget_tile_dispose(GObject* object) {
  auto* widget = VELORA_WIDGET_TILE(object);
  g_clear_pointer(&widget->menu, gtk_widget_unparent);
  gtk_widget_dispose_template(GTK_WIDGET(object), velora_widget_tile_get_type());
  G_OBJECT_CLASS(velora_widget_tile_parent_class)->dispose(object);
}

static void velora_widget_tile_class_init(VeloraWidgetTileClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = velora_widget_tile_dispose;
  auto* widgets = GTK_WIDGET_CLASS(klass);
  // An entry bypasses cairo entirely. Only when snapshotEntry() declines does the parent class
  // run, which calls the draw function and so drawCard(). After the owner is gone that function is
  // unset too, and nothing is drawn.
  widgets->snapshot = [](GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* tile = VELORA_WIDGET_TILE(widget)->owner;
    if (tile && tile->snapshotEntry(snapshot)) return;
    GTK_WIDGET_CLASS(velora_widget_tile_parent_class)->snapshot(widget, snapshot);
  };
  // The template has to be set before children and callbacks are bound to it; the callback names
  // are those the .ui file refers to.
  gtk_widget_class_set_template_from_resource(widgets, "/org/velora/Widgets/WidgetTile.ui");
  gtk_widget_class_bind_template_child(widgets, VeloraWidgetTile, menu);
  gtk_widget_class_bind_template_callback(widgets, tile_clicked);
  gtk_widget_class_bind_template_callback(widgets, tile_menu_pressed);

  // The tile's actions: its link (Enter or Space), its menu (Menu or Shift+F10) and what the
  // menu does. Delete, which removes the focused tile, is the window's (BoardApplication.cpp).
  gtk_widget_class_install_action(widgets, "tile.open", nullptr, openTileLink);
  gtk_widget_class_install_action(widgets, "tile.menu", nullptr, showTileMenu);
  gtk_widget_class_install_action(widgets, "tile.edit", nullptr, actOnTile<TileAction::edit>);
  gtk_widget_class_install_action(widgets, "tile.earlier", nullptr, actOnTile<TileAction::moveEarlier>);
  gtk_widget_class_install_action(widgets, "tile.later", nullptr, actOnTile<TileAction::moveLater>);
  gtk_widget_class_install_action(widgets, "tile.remove", nullptr, actOnTile<TileAction::remove>);
  // Key bindings go through the named actions, so an action disabled with
  // gtk_widget_action_set_enabled() is off for its menu item and its keys alike.
  for (guint key : {GDK_KEY_Return, GDK_KEY_KP_Enter, GDK_KEY_ISO_Enter, GDK_KEY_space})
    gtk_widget_class_add_binding_action(widgets, key, GdkModifierType(0), "tile.open", nullptr);
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_Menu, GdkModifierType(0), "tile.menu", nullptr);
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_F10, GDK_SHIFT_MASK, "tile.menu", nullptr);
}

namespace board {

WidgetTile::WidgetTile(std::string name, double width, double height, double cornerRadius, bool accessory,
                       bool editable, Handlers handlers)
    : area_(velora_gtk::Owned<GtkWidget>::adopt(GTK_WIDGET(g_object_new(velora_widget_tile_get_type(), nullptr)))),
      name_(std::move(name)),
      width_(width),
      height_(height),
      cornerRadius_(cornerRadius),
      accessory_(accessory),
      handlers_(std::move(handlers)),
      status_(std::pair<std::string, std::string>{"Loading…", ""}) {
  // The widget and its draw function both hold a bare pointer to this object, which is why it
  // cannot be copied and why the destructor must clear both.
  VELORA_WIDGET_TILE(area_.get())->owner = this;
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area_.get()), static_cast<int>(std::lround(width)));
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area_.get()), static_cast<int>(std::lround(height)));
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_.get()), draw, this, nullptr);
  gtk_widget_action_set_enabled(area_.get(), "tile.edit", editable);
  describe();
}

// The widget may outlive this object if something else holds a reference, so both back pointers
// are cleared before it is taken out of its parent. A flow box wraps each tile in a
// GtkFlowBoxChild, and that wrapper must be removed from the box, or an empty cell would stay
// behind. area_ keeps its reference until this body has ended.
WidgetTile::~WidgetTile() {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_.get()), nullptr, nullptr, nullptr);
  VELORA_WIDGET_TILE(area_.get())->owner = nullptr;
  gtk_popover_popdown(GTK_POPOVER(VELORA_WIDGET_TILE(area_.get())->menu));
  if (GtkWidget* parent = gtk_widget_get_parent(area_.get())) {
    if (GTK_IS_FLOW_BOX_CHILD(parent))
      gtk_flow_box_remove(GTK_FLOW_BOX(gtk_widget_get_parent(parent)), parent);
    else
      gtk_widget_unparent(area_.get());
  }
}

void WidgetTile::setEntries(std::vector<DrawnEntry> entries, double now) {
  entries_ = std::move(entries);
  status_.reset();
  // One past the last index matches no entry, so showEntryAt() sees a change and redraws even when
  // the new entry has the same index as the old one.
  current_ = entries_.size();
  showEntryAt(now);
  describe();
}

// The entries are kept but hidden, since showsEntry() is false while a status is set; setEntries()
// is what lifts it.
void WidgetTile::setStatus(std::string title, std::string detail) {
  status_ = std::pair{std::move(title), std::move(detail)};
  gtk_widget_queue_draw(area_.get());
  describe();
}

// Walks up from the widget itself and stops at the nearest tile. The result is null outside a tile
// and also for a tile whose owner has gone.
WidgetTile* WidgetTile::containing(GtkWidget* widget) {
  for (; widget; widget = gtk_widget_get_parent(widget))
    if (VELORA_IS_WIDGET_TILE(widget)) return VELORA_WIDGET_TILE(widget)->owner;
  return nullptr;
}

// Builds the name a screen reader speaks, for example "Velora Photo, Small: 3 photos to open in
// Velora", or "Velora Photo, Small: Loading…" for a card. Must be called after each change to
// status_, entries_ or current_, as nothing else updates it.
void WidgetTile::describe() {
  std::string shows;
  if (status_) {
    shows = status_->first + (status_->second.empty() ? "" : ". " + status_->second);
  } else if (const DrawnEntry* entry = shownEntry()) {
    std::size_t photos = entry->links.size();
    if (photos > 0)
      shows = std::to_string(photos) + (photos == 1 ? " photo" : " photos") + " to open in Velora";
    else if (entry->widgetURL)
      shows = "opens Velora";
    else
      shows = "no link";
  }
  std::string label = shows.empty() ? name_ : name_ + ": " + shows;
  gtk_accessible_update_property(GTK_ACCESSIBLE(area_.get()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

std::optional<std::string> WidgetTile::mainLink() const {
  const DrawnEntry* entry = shownEntry();
  if (!entry) return std::nullopt;
  if (entry->widgetURL) return entry->widgetURL;
  if (!entry->links.empty()) return entry->links.front().url;
  return std::nullopt;
}

void WidgetTile::popUpMenu() {
  GtkPopover* menu = GTK_POPOVER(VELORA_WIDGET_TILE(area_.get())->menu);
  GdkRectangle middle{static_cast<int>(width_ / 2), static_cast<int>(height_ / 2), 1, 1};
  gtk_popover_set_pointing_to(menu, &middle);
  gtk_popover_popup(menu);
}

// A tile that is both first and last has both moves disabled.
void WidgetTile::setPlace(bool first, bool last) {
  gtk_widget_action_set_enabled(area_.get(), "tile.earlier", !first);
  gtk_widget_action_set_enabled(area_.get(), "tile.later", !last);
}

// Takes the last entry in list order whose date has come, so the list is expected in date order.
// With dates 10, 20 and 30, a time of 25 chooses index 1, and a time of 5 falls back to index 0.
// An unchanged choice costs no redraw. Under a status card the index still moves on, but the card
// stays.
void WidgetTile::showEntryAt(double now) {
  std::size_t chosen = 0;
  for (std::size_t index = 0; index < entries_.size(); ++index)
    if (entries_[index].date <= now) chosen = index;
  if (chosen != current_) {
    current_ = chosen;
    gtk_widget_queue_draw(area_.get());
    describe();
  }
}

// Strictly later than now, because showEntryAt() already counts an entry dated exactly now as due.
// The earliest such date is found whatever the list order.
std::optional<double> WidgetTile::nextEntryDate(double now) const {
  std::optional<double> next;
  for (const auto& entry : entries_)
    if (entry.date > now && (!next || entry.date < *next)) next = entry.date;
  return next;
}

// Rebuilds the renderer's result from the entry's links so that views::urlAt() decides between a
// link's rectangle and the widget's own URL.
std::optional<std::string> WidgetTile::urlAt(double x, double y) const {
  const DrawnEntry* entry = shownEntry();
  if (!entry) return std::nullopt;
  views::RenderResult regions;
  regions.widgetURL = entry->widgetURL;
  for (const auto& link : entry->links)
    regions.links.push_back({link.url, imaging::Rect{link.x, link.y, link.width, link.height}});
  return views::urlAt(regions, imaging::Point{x, y});
}

void WidgetTile::clicked(double x, double y) {
  if (auto url = urlAt(x, y)) handlers_.open(*url);
}

bool WidgetTile::snapshotEntry(GtkSnapshot* snapshot) const {
  const DrawnEntry* entry = shownEntry();
  // A due entry without a texture also returns false; with no status set, drawCard() then paints
  // just the empty background.
  if (!entry || !entry->texture) return false;
  GdkTexture* texture = entry->texture.get();
  if (accessory_) {
    graphene_rect_t area = velora_gtk::rect(0, 0, static_cast<float>(gtk_widget_get_width(area_.get())),
                                            static_cast<float>(gtk_widget_get_height(area_.get())));
    GskRoundedRect rounded;
    // Accessory families may have a corner radius of 0, so the backdrop is given at least 6. The
    // clip covers the backdrop alone and is popped before the texture is added.
    gsk_rounded_rect_init_from_rect(&rounded, &area, static_cast<float>(std::max(cornerRadius_, 6.0)));
    gtk_snapshot_push_rounded_clip(snapshot, &rounded);
    const GdkRGBA backdrop{0.12f, 0.13f, 0.16f, 1};
    gtk_snapshot_append_color(snapshot, &backdrop, &area);
    gtk_snapshot_pop(snapshot);
  }
  // The pixels at the entry's scale: one texture pixel per device pixel.
  graphene_rect_t bounds = velora_gtk::rect(0, 0, static_cast<float>(gdk_texture_get_width(texture) / entry->scale),
                                            static_cast<float>(gdk_texture_get_height(texture) / entry->scale));
  gtk_snapshot_append_texture(snapshot, texture, &bounds);
  return true;
}

void WidgetTile::draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer self) {
  static_cast<WidgetTile*>(self)->drawCard(cr, width, height);
}

void WidgetTile::drawCard(cairo_t* cr, int width, int height) const {
  GdkRGBA text{};
  // The theme's text colour, at low opacity for the background and high for the text, lets the
  // card follow light and dark styles.
  gtk_style_context_get_color(gtk_widget_get_style_context(area_.get()), &text);
  roundedRectangle(cr, width, height, cornerRadius_);
  cairo_set_source_rgba(cr, text.red, text.green, text.blue, 0.08);
  cairo_fill(cr);
  if (!status_) return;
  auto layout = velora_gtk::Owned<PangoLayout>::adopt(gtk_widget_create_pango_layout(area_.get(), nullptr));
  // Status texts can contain characters such as & or <, which would make the markup invalid, so
  // they are escaped before the tags are added.
  char* title = g_markup_escape_text(status_->first.c_str(), -1);
  char* detail = g_markup_escape_text(status_->second.c_str(), -1);
  std::string markup = std::string("<b>") + title + "</b>" +
                       (status_->second.empty() ? "" : "\n<small>" + std::string(detail) + "</small>");
  g_free(title);
  g_free(detail);
  pango_layout_set_markup(layout.get(), markup.c_str(), -1);
  // A sixth of the height, at most 12: a card 48 high gets a margin of 8, one 158 high gets 12.
  double margin = std::min(12.0, height / 6.0);
  pango_layout_set_width(layout.get(), static_cast<int>((width - 2 * margin) * PANGO_SCALE));
  pango_layout_set_height(layout.get(), static_cast<int>((height - 2 * margin) * PANGO_SCALE));
  // Pango honours the layout's height only when ellipsizing is on; without this, long text would
  // run past the bottom of the card.
  pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  cairo_set_source_rgba(cr, text.red, text.green, text.blue, 0.85);
  cairo_move_to(cr, margin, margin);
  pango_cairo_show_layout(cr, layout.get());
}

}  // namespace board
