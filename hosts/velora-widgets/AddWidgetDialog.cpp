#include "AddWidgetDialog.h"

#include "FamilyNames.h"
#include "widgets/Family.h"

namespace board {

AddWidgetDialog::AddWidgetDialog(GtkWindow* parent, const std::vector<WidgetKind>& kinds, int firstSlot,
                                 Handlers handlers)
    : window_(adw_window_new()), firstSlot_(firstSlot), handlers_(std::move(handlers)) {
  gtk_window_set_title(GTK_WINDOW(window_), "Add Widget");
  gtk_window_set_transient_for(GTK_WINDOW(window_), parent);
  // One of the application's windows: its accelerators (Ctrl+W, Ctrl+Q) work here too.
  gtk_window_set_application(GTK_WINDOW(window_), gtk_window_get_application(parent));
  gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window_), 820, 640);
  g_signal_connect(window_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
                     static_cast<AddWidgetDialog*>(self)->handlers_.closed();
                     return FALSE;
                   }),
                   this);

  GtkWidget* list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_widget_set_margin_top(list, 18);
  gtk_widget_set_margin_bottom(list, 18);
  gtk_widget_set_margin_start(list, 18);
  gtk_widget_set_margin_end(list, 18);
  for (const auto& kind : kinds) {
    Row row;
    row.kind = kind;
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    row.previewBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(row.previewBox, 360, -1);
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_hexpand(texts, TRUE);
    GtkWidget* name = gtk_label_new(kind.displayName.empty() ? kind.kind.c_str() : kind.displayName.c_str());
    gtk_widget_add_css_class(name, "title-3");
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    GtkWidget* description = gtk_label_new(kind.description.c_str());
    gtk_label_set_wrap(GTK_LABEL(description), TRUE);
    gtk_label_set_xalign(GTK_LABEL(description), 0);
    gtk_widget_add_css_class(description, "dim-label");

    GtkStringList* labels = gtk_string_list_new(nullptr);
    for (const auto& family : kind.families) gtk_string_list_append(labels, familyLabel(family).c_str());
    row.families = gtk_drop_down_new(G_LIST_MODEL(labels), nullptr);
    std::size_t index = rows_.size();
    g_object_set_data(G_OBJECT(row.families), "row", GSIZE_TO_POINTER(index));
    g_signal_connect(
        row.families, "notify::selected", G_CALLBACK(+[](GObject* dropDown, GParamSpec*, gpointer self) {
          static_cast<AddWidgetDialog*>(self)->showPreview(GPOINTER_TO_SIZE(g_object_get_data(dropDown, "row")));
        }),
        this);
    GtkWidget* add = gtk_button_new_with_label("Add Widget");
    gtk_widget_add_css_class(add, "suggested-action");
    gtk_widget_set_name(add, ("add-" + kind.kind).c_str());
    g_object_set_data(G_OBJECT(add), "row", GSIZE_TO_POINTER(index));
    // The first kind's button has the focus when the gallery shows: Enter adds it, Tab reaches
    // the others.
    if (index == 0)
      g_signal_connect_object(
          window_, "map", G_CALLBACK(+[](GtkWidget*, gpointer button) { gtk_widget_grab_focus(GTK_WIDGET(button)); }),
          add, G_CONNECT_DEFAULT);
    g_signal_connect(add, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer self) {
                       auto* dialog = static_cast<AddWidgetDialog*>(self);
                       const Row& chosen = dialog->rows_[GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(button), "row"))];
                       dialog->handlers_.add(chosen.kind.kind, dialog->chosenFamily(chosen));
                     }),
                     this);
    GtkWidget* controls = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_box_append(GTK_BOX(controls), row.families);
    gtk_box_append(GTK_BOX(controls), add);
    gtk_box_append(GTK_BOX(texts), name);
    gtk_box_append(GTK_BOX(texts), description);
    gtk_box_append(GTK_BOX(texts), controls);
    gtk_box_append(GTK_BOX(line), row.previewBox);
    gtk_box_append(GTK_BOX(line), texts);
    gtk_box_append(GTK_BOX(list), line);
    rows_.push_back(std::move(row));
  }
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), list);
  gtk_widget_set_vexpand(scrolled, TRUE);
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(content), adw_header_bar_new());
  gtk_box_append(GTK_BOX(content), scrolled);
  adw_window_set_content(ADW_WINDOW(window_), content);
  for (std::size_t index = 0; index < rows_.size(); ++index) showPreview(index);
}

AddWidgetDialog::~AddWidgetDialog() {
  rows_.clear();
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_window_destroy(GTK_WINDOW(window_));
}

void AddWidgetDialog::present() { gtk_window_present(GTK_WINDOW(window_)); }

std::string AddWidgetDialog::chosenFamily(const Row& row) const {
  guint selected = gtk_drop_down_get_selected(GTK_DROP_DOWN(row.families));
  if (selected >= row.kind.families.size()) return row.kind.families.empty() ? "" : row.kind.families.front();
  return row.kind.families[selected];
}

void AddWidgetDialog::showPreview(std::size_t index) {
  Row& row = rows_[index];
  std::string family = chosenFamily(row);
  auto parsed = widgets::familyNamed(family);
  if (!parsed) return;
  const auto& metrics = widgets::metrics(*parsed);
  row.preview = std::make_unique<WidgetTile>(row.kind.displayName + ", " + familyLabel(family), metrics.size.width,
                                             metrics.size.height, metrics.cornerRadius, metrics.accessory, false,
                                             WidgetTile::Handlers{[](const std::string&) {}, [](TileAction) {}});
  gtk_widget_set_can_target(row.preview->widget(), FALSE);
  gtk_widget_set_focusable(row.preview->widget(), FALSE);
  gtk_box_append(GTK_BOX(row.previewBox), row.preview->widget());
  handlers_.preview(firstSlot_ + static_cast<int>(index), row.kind.kind, family);
}

void AddWidgetDialog::previewArrived(DrawnOutcome outcome) {
  Row& row = rows_[static_cast<std::size_t>(outcome.slot - firstSlot_)];
  if (!row.preview) return;
  if (!outcome.faults.empty() || outcome.entries.empty())
    row.preview->setStatus("No preview", outcome.faults.empty() ? "" : outcome.faults.front());
  else
    row.preview->setEntries(std::move(outcome.entries), 1e18);  // the snapshot, whatever its date
}

void AddWidgetDialog::previewFailed(int slot, const std::string& reason) {
  Row& row = rows_[static_cast<std::size_t>(slot - firstSlot_)];
  if (row.preview) row.preview->setStatus("No preview", reason);
}

}  // namespace board
