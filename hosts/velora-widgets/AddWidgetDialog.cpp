/*
 * Builds a gallery with one row per widget kind: a preview, texts, a family menu and an Add
 * button. A GObject window carries the template and the actions, while AddWidgetDialog holds the
 * rows and speaks to its creator through Handlers. showPreview puts up an empty tile and asks for
 * a drawing under a slot number; previewArrived or previewFailed finds the row again from that
 * slot. The Add button sends its row index through the gallery.add action to addRow. The
 * destructor clears the window's pointer back before destroying the window.
 */
#include "AddWidgetDialog.h"

#include "FamilyNames.h"
#include "widgets/Family.h"

// The gallery's window, built from AddWidgetDialog.ui; its actions and keys are declared
// together in class_init and act on the AddWidgetDialog that owns it.
struct _VeloraAddWidgetDialog {
  AdwWindow parent_instance;
  GtkBox* kinds;                  // one row per kind
  board::AddWidgetDialog* owner;  // null once the AddWidgetDialog is gone
};
G_DECLARE_FINAL_TYPE(VeloraAddWidgetDialog, velora_add_widget_dialog, VELORA, ADD_WIDGET_DIALOG, AdwWindow)
G_DEFINE_FINAL_TYPE(VeloraAddWidgetDialog, velora_add_widget_dialog, ADW_TYPE_WINDOW)

static void velora_add_widget_dialog_init(VeloraAddWidgetDialog* dialog) {
  gtk_widget_init_template(GTK_WIDGET(dialog));
}

static void velora_add_widget_dialog_dispose(GObject* object) {
  gtk_widget_dispose_template(GTK_WIDGET(object), velora_add_widget_dialog_get_type());
  G_OBJECT_CLASS(velora_add_widget_dialog_parent_class)->dispose(object);
}

static void velora_add_widget_dialog_class_init(VeloraAddWidgetDialogClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = velora_add_widget_dialog_dispose;
  auto* widgets = GTK_WIDGET_CLASS(klass);
  gtk_widget_class_set_template_from_resource(widgets, "/org/velora/Widgets/AddWidgetDialog.ui");
  gtk_widget_class_bind_template_child(widgets, VeloraAddWidgetDialog, kinds);
  // gallery.add(row): the row's kind in the family its menu shows. Escape closes the gallery,
  // as Ctrl+W does (the application's window.close).
  gtk_widget_class_install_action(widgets, "gallery.add", "u", [](GtkWidget* widget, const char*, GVariant* row) {
    // The action belongs to the widget class and can outlast the AddWidgetDialog, hence the test
    // for null.
    if (auto* dialog = VELORA_ADD_WIDGET_DIALOG(widget)->owner) dialog->addRow(g_variant_get_uint32(row));
  });
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_Escape, GdkModifierType(0), "window.close", nullptr);
}

namespace board {

AddWidgetDialog::AddWidgetDialog(GtkWindow* parent, const std::vector<WidgetKind>& kinds, int firstSlot,
                                 Handlers handlers)
    : window_(GTK_WIDGET(g_object_new(velora_add_widget_dialog_get_type(), "transient-for", parent,
                                      // One of the application's windows: its accelerators (Ctrl+W,
                                      // Ctrl+Q) work here too.
                                      "application", gtk_window_get_application(parent), nullptr))),
      firstSlot_(firstSlot),
      handlers_(std::move(handlers)) {
  VELORA_ADD_WIDGET_DIALOG(window_)->owner = this;
  g_signal_connect(window_, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer self) -> gboolean {
                     static_cast<AddWidgetDialog*>(self)->handlers_.closed();
                     // FALSE lets GTK carry on with its own closing of the window after the
                     // handler has been told.
                     return FALSE;
                   }),
                   this);

  GtkBox* list = VELORA_ADD_WIDGET_DIALOG(window_)->kinds;
  for (const auto& kind : kinds) {
    Row row;
    row.kind = kind;
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    row.previewBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // At least 360 wide, so narrower previews still leave the texts starting at the same place; -1
    // leaves the height to the tile.
    gtk_widget_set_size_request(row.previewBox, 360, -1);
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_hexpand(texts, TRUE);
    gtk_widget_set_valign(texts, GTK_ALIGN_CENTER);
    // A kind without a display name is listed under its identifier.
    GtkWidget* name = gtk_label_new(kind.displayName.empty() ? kind.kind.c_str() : kind.displayName.c_str());
    gtk_widget_add_css_class(name, "title-3");
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    GtkWidget* description = gtk_label_new(kind.description.c_str());
    gtk_label_set_wrap(GTK_LABEL(description), TRUE);
    gtk_label_set_xalign(GTK_LABEL(description), 0);
    gtk_widget_add_css_class(description, "dim-label");

    GtkStringList* labels = gtk_string_list_new(nullptr);
    for (const auto& family : kind.families) gtk_string_list_append(labels, familyLabel(family).c_str());
    row.families = gtk_drop_down_new(G_LIST_MODEL(labels), nullptr);  // takes the list
    // Taken before the row is pushed, so it equals the row's place in rows_: the third kind gets
    // 2.
    auto index = static_cast<guint32>(rows_.size());
    // The menu carries the index and not a pointer to its Row, because rows_ moves its elements as
    // it grows.
    g_object_set_data(G_OBJECT(row.families), "row", GUINT_TO_POINTER(index));
    // Connected after the menu has its initial selection, so only later changes arrive here; the
    // loop at the end asks for the first previews.
    g_signal_connect(
        row.families, "notify::selected", G_CALLBACK(+[](GObject* dropDown, GParamSpec*, gpointer self) {
          static_cast<AddWidgetDialog*>(self)->showPreview(GPOINTER_TO_UINT(g_object_get_data(dropDown, "row")));
        }),
        this);
    GtkWidget* add = gtk_button_new_with_label("Add Widget");
    gtk_widget_add_css_class(add, "suggested-action");
    gtk_widget_set_name(add, ("add-" + kind.kind).c_str());
    gtk_actionable_set_action_name(GTK_ACTIONABLE(add), "gallery.add");
    // The same index as the menu's; addRow uses it to find the kind and the family chosen at the
    // time of the click.
    gtk_actionable_set_action_target_value(GTK_ACTIONABLE(add), g_variant_new_uint32(index));
    // The first kind's button has the focus when the gallery shows: Enter adds it, Tab reaches
    // the others.
    if (index == 0)
      g_signal_connect_object(
          window_, "map", G_CALLBACK(+[](GtkWidget*, gpointer button) { gtk_widget_grab_focus(GTK_WIDGET(button)); }),
          add, G_CONNECT_DEFAULT);
    GtkWidget* controls = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_box_append(GTK_BOX(controls), row.families);
    gtk_box_append(GTK_BOX(controls), add);
    gtk_box_append(GTK_BOX(texts), name);
    gtk_box_append(GTK_BOX(texts), description);
    gtk_box_append(GTK_BOX(texts), controls);
    gtk_box_append(GTK_BOX(line), row.previewBox);
    gtk_box_append(GTK_BOX(line), texts);
    gtk_box_append(list, line);
    rows_.push_back(std::move(row));
  }
  // Waits until rows_ is complete, so an answer that comes straight from the preview handler finds
  // its row, and no Row reference is upset by a later push_back.
  for (std::size_t index = 0; index < rows_.size(); ++index) showPreview(index);
}

void AddWidgetDialog::addRow(std::size_t index) {
  // The index comes from an action's target, so one beyond the rows is ignored.
  if (index >= rows_.size()) return;
  handlers_.add(rows_[index].kind.kind, chosenFamily(rows_[index]));
}

AddWidgetDialog::~AddWidgetDialog() {
  // The tiles go while the window still stands. Then owner is cleared and the close-request
  // handler taken off, so that neither gallery.add nor closing the window can reach this object
  // during its destruction.
  rows_.clear();
  VELORA_ADD_WIDGET_DIALOG(window_)->owner = nullptr;
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_window_destroy(GTK_WINDOW(window_));
}

void AddWidgetDialog::present() { gtk_window_present(GTK_WINDOW(window_)); }

// The menu lists the families in the order of kind.families, so its position is the index. With
// nothing selected GTK gives its largest guint, which falls back to the first family, or to ""
// when the kind has none.
std::string AddWidgetDialog::chosenFamily(const Row& row) const {
  guint selected = gtk_drop_down_get_selected(GTK_DROP_DOWN(row.families));
  if (selected >= row.kind.families.size()) return row.kind.families.empty() ? "" : row.kind.families.front();
  return row.kind.families[selected];
}

// Runs for each row at the start and again whenever its menu changes, replacing the row's tile
// with one sized for the chosen family.
void AddWidgetDialog::showPreview(std::size_t index) {
  Row& row = rows_[index];
  std::string family = chosenFamily(row);
  auto parsed = widgets::familyNamed(family);
  // A family that widgets::familyNamed does not know leaves the row as it was: on the first call
  // preview stays null, which is why the two answers below test it.
  if (!parsed) return;
  const auto& metrics = widgets::metrics(*parsed);
  // The handlers do nothing, and the tile is kept from clicks and focus below: it is there to be
  // looked at, and adding goes through the button.
  row.preview = std::make_unique<WidgetTile>(row.kind.displayName + ", " + familyLabel(family), metrics.size.width,
                                             metrics.size.height, metrics.cornerRadius, metrics.accessory, false,
                                             WidgetTile::Handlers{[](const std::string&) {}, [](TileAction) {}});
  gtk_widget_set_can_target(row.preview->widget(), FALSE);
  gtk_widget_set_halign(row.preview->widget(), GTK_ALIGN_CENTER);
  gtk_widget_set_focusable(row.preview->widget(), FALSE);
  gtk_box_append(GTK_BOX(row.previewBox), row.preview->widget());
  // Asked last, when the tile is ready to receive the answer. With firstSlot_ 100, row 2 asks
  // under slot 102, and 102 - 100 leads back to row 2.
  handlers_.preview(firstSlot_ + static_cast<int>(index), row.kind.kind, family);
}

void AddWidgetDialog::previewArrived(DrawnOutcome outcome) {
  // The slot must be one that showPreview gave out: from firstSlot_ up to, but not including,
  // firstSlot_ + rows_.size().
  Row& row = rows_[static_cast<std::size_t>(outcome.slot - firstSlot_)];
  if (!row.preview) return;
  // A fault wins even when entries came with it, and only the first is shown; no entries and no
  // faults gives "No preview" without a reason.
  if (!outcome.faults.empty() || outcome.entries.empty())
    row.preview->setStatus("No preview", outcome.faults.empty() ? "" : outcome.faults.front());
  else
    row.preview->setEntries(std::move(outcome.entries), 1e18);  // the snapshot, whatever its date
}

// For a request that produced no outcome at all: the reason goes on the row's tile, and the row
// can still be added.
void AddWidgetDialog::previewFailed(int slot, const std::string& reason) {
  Row& row = rows_[static_cast<std::size_t>(slot - firstSlot_)];
  if (row.preview) row.preview->setStatus("No preview", reason);
}

}  // namespace board
