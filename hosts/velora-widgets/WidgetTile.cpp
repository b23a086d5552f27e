#include "WidgetTile.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "gtk/Owned.h"
#include "gtk/Rect.h"
#include "views/Render.h"

namespace board {

namespace {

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

// The tile's area: a drawing area whose entry is a texture node (the card is its cairo drawing).
struct BoardTileArea {
  GtkDrawingArea parent;
};
struct BoardTileAreaClass {
  GtkDrawingAreaClass parent;
};
G_DEFINE_TYPE(BoardTileArea, board_tile_area, GTK_TYPE_DRAWING_AREA)

static void board_tile_area_init(BoardTileArea*) {}

static void board_tile_area_class_init(BoardTileAreaClass* klass) {
  GTK_WIDGET_CLASS(klass)->snapshot = [](GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* tile = static_cast<board::WidgetTile*>(g_object_get_data(G_OBJECT(widget), "board-tile"));
    if (tile && tile->snapshotEntry(snapshot)) return;
    GTK_WIDGET_CLASS(board_tile_area_parent_class)->snapshot(widget, snapshot);
  };
}

namespace board {

WidgetTile::WidgetTile(std::string name, double width, double height, double cornerRadius, bool accessory,
                       bool editable, Handlers handlers)
    : area_(velora_gtk::Owned<GtkWidget>::adopt(GTK_WIDGET(g_object_new(board_tile_area_get_type(), nullptr)))),
      name_(std::move(name)),
      width_(width),
      height_(height),
      cornerRadius_(cornerRadius),
      accessory_(accessory),
      handlers_(std::move(handlers)),
      status_(std::pair<std::string, std::string>{"Loading…", ""}) {
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area_.get()), static_cast<int>(std::lround(width)));
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area_.get()), static_cast<int>(std::lround(height)));
  gtk_widget_set_halign(area_.get(), GTK_ALIGN_START);
  gtk_widget_set_valign(area_.get(), GTK_ALIGN_START);
  gtk_widget_add_css_class(area_.get(), "board-widget");
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_.get()), draw, this, nullptr);
  g_object_set_data(G_OBJECT(area_.get()), "board-tile", this);
  gtk_widget_set_focusable(area_.get(), TRUE);
  gtk_accessible_update_property(GTK_ACCESSIBLE(area_.get()), GTK_ACCESSIBLE_PROPERTY_ROLE_DESCRIPTION, "widget", -1);
  describe();

  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer self) {
                     return static_cast<gboolean>(static_cast<WidgetTile*>(self)->keyPressed(key, state));
                   }),
                   this);
  gtk_widget_add_controller(area_.get(), keys);

  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_PRIMARY);
  g_signal_connect(click, "released", G_CALLBACK(+[](GtkGestureClick*, int, double x, double y, gpointer self) {
                     static_cast<WidgetTile*>(self)->clicked(x, y);
                   }),
                   this);
  gtk_widget_add_controller(area_.get(), GTK_EVENT_CONTROLLER(click));

  // The context menu: its actions live on the tile's own group.
  auto group = velora_gtk::Owned<GSimpleActionGroup>::adopt(g_simple_action_group_new());
  struct Named {
    const char* name;
    TileAction action;
  };
  for (Named named : {Named{"edit", TileAction::edit}, Named{"earlier", TileAction::moveEarlier},
                      Named{"later", TileAction::moveLater}, Named{"remove", TileAction::remove}}) {
    auto action = velora_gtk::Owned<GSimpleAction>::adopt(g_simple_action_new(named.name, nullptr));
    if (named.action == TileAction::edit) g_simple_action_set_enabled(action.get(), editable);
    g_object_set_data(G_OBJECT(action.get()), "tile-action", GINT_TO_POINTER(static_cast<int>(named.action) + 1));
    g_signal_connect(action.get(), "activate", G_CALLBACK(+[](GSimpleAction* activated, GVariant*, gpointer self) {
                       int code = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(activated), "tile-action")) - 1;
                       static_cast<WidgetTile*>(self)->handlers_.act(static_cast<TileAction>(code));
                     }),
                     this);
    g_action_map_add_action(G_ACTION_MAP(group.get()), G_ACTION(action.get()));
  }
  gtk_widget_insert_action_group(area_.get(), "tile", G_ACTION_GROUP(group.get()));

  auto menu = velora_gtk::Owned<GMenu>::adopt(g_menu_new());
  g_menu_append(menu.get(), "Edit Widget…", "tile.edit");
  g_menu_append(menu.get(), "Move Earlier", "tile.earlier");
  g_menu_append(menu.get(), "Move Later", "tile.later");
  g_menu_append(menu.get(), "Remove Widget", "tile.remove");
  menu_ = gtk_popover_menu_new_from_model(G_MENU_MODEL(menu.get()));
  gtk_widget_set_parent(menu_, area_.get());
  gtk_popover_set_has_arrow(GTK_POPOVER(menu_), FALSE);

  GtkGesture* secondary = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondary), GDK_BUTTON_SECONDARY);
  auto pressed = +[](GtkGestureClick*, int, double x, double y, gpointer shownMenu) {
    GdkRectangle at{static_cast<int>(x), static_cast<int>(y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(shownMenu), &at);
    gtk_popover_popup(GTK_POPOVER(shownMenu));
  };
  g_signal_connect(secondary, "pressed", G_CALLBACK(pressed), menu_);
  gtk_widget_add_controller(area_.get(), GTK_EVENT_CONTROLLER(secondary));
}

WidgetTile::~WidgetTile() {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_.get()), nullptr, nullptr, nullptr);
  g_object_set_data(G_OBJECT(area_.get()), "board-tile", nullptr);
  gtk_widget_unparent(menu_);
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
  current_ = entries_.size();
  showEntryAt(now);
  describe();
}

void WidgetTile::setStatus(std::string title, std::string detail) {
  status_ = std::pair{std::move(title), std::move(detail)};
  gtk_widget_queue_draw(area_.get());
  describe();
}

WidgetTile* WidgetTile::containing(GtkWidget* widget) {
  for (; widget; widget = gtk_widget_get_parent(widget))
    if (auto* tile = static_cast<WidgetTile*>(g_object_get_data(G_OBJECT(widget), "board-tile"))) return tile;
  return nullptr;
}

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
  GdkRectangle middle{static_cast<int>(width_ / 2), static_cast<int>(height_ / 2), 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(menu_), &middle);
  gtk_popover_popup(GTK_POPOVER(menu_));
}

bool WidgetTile::keyPressed(guint key, GdkModifierType state) {
  bool shift = state & GDK_SHIFT_MASK;
  if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter || key == GDK_KEY_space) {
    if (auto url = mainLink()) handlers_.open(*url);
    return true;
  }
  if (key == GDK_KEY_Menu || (shift && key == GDK_KEY_F10)) {
    popUpMenu();
    return true;
  }
  return false;
}

void WidgetTile::showEntryAt(double now) {
  std::size_t chosen = 0;
  for (std::size_t index = 0; index < entries_.size(); ++index)
    if (entries_[index].date <= now) chosen = index;
  if (chosen != current_) {
    current_ = chosen;
    gtk_widget_queue_draw(area_.get());
  }
}

std::optional<double> WidgetTile::nextEntryDate(double now) const {
  std::optional<double> next;
  for (const auto& entry : entries_)
    if (entry.date > now && (!next || entry.date < *next)) next = entry.date;
  return next;
}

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
  if (!entry || !entry->texture) return false;
  GdkTexture* texture = entry->texture.get();
  if (accessory_) {
    graphene_rect_t area = velora_gtk::rect(0, 0, static_cast<float>(gtk_widget_get_width(area_.get())),
                                            static_cast<float>(gtk_widget_get_height(area_.get())));
    GskRoundedRect rounded;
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
  gtk_style_context_get_color(gtk_widget_get_style_context(area_.get()), &text);
  roundedRectangle(cr, width, height, cornerRadius_);
  cairo_set_source_rgba(cr, text.red, text.green, text.blue, 0.08);
  cairo_fill(cr);
  if (!status_) return;
  auto layout = velora_gtk::Owned<PangoLayout>::adopt(gtk_widget_create_pango_layout(area_.get(), nullptr));
  char* title = g_markup_escape_text(status_->first.c_str(), -1);
  char* detail = g_markup_escape_text(status_->second.c_str(), -1);
  std::string markup = std::string("<b>") + title + "</b>" +
                       (status_->second.empty() ? "" : "\n<small>" + std::string(detail) + "</small>");
  g_free(title);
  g_free(detail);
  pango_layout_set_markup(layout.get(), markup.c_str(), -1);
  double margin = std::min(12.0, height / 6.0);
  pango_layout_set_width(layout.get(), static_cast<int>((width - 2 * margin) * PANGO_SCALE));
  pango_layout_set_height(layout.get(), static_cast<int>((height - 2 * margin) * PANGO_SCALE));
  pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  cairo_set_source_rgba(cr, text.red, text.green, text.blue, 0.85);
  cairo_move_to(cr, margin, margin);
  pango_cairo_show_layout(cr, layout.get());
}

}  // namespace board
