#include "EditWidgetDialog.h"

#include <adwaita.h>

#include <memory>

namespace board {

// What the form edits: the widget's kind, one field per parameter in declaration order, and
// who hears of the new values.
struct EditForm {
  WidgetKind kind;
  std::vector<GtkWidget*> fields;
  std::function<void(nlohmann::json)> done;
};

namespace {

nlohmann::json valueOf(const IntentParameter& parameter, GtkWidget* field) {
  // A number typed and not yet entered counts, as the field shows it.
  if (GTK_IS_SPIN_BUTTON(field)) gtk_spin_button_update(GTK_SPIN_BUTTON(field));
  if (parameter.kind == "integer")
    return static_cast<long long>(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(field)));
  if (parameter.kind == "number") return gtk_spin_button_get_value(GTK_SPIN_BUTTON(field));
  if (parameter.kind == "boolean") return static_cast<bool>(gtk_switch_get_active(GTK_SWITCH(field)));
  return std::string(gtk_editable_get_text(GTK_EDITABLE(field)));
}

// The field of one parameter, showing `value` (the parameter's initial value when it has none).
GtkWidget* fieldFor(const IntentParameter& parameter, const nlohmann::json& value) {
  GtkWidget* field;
  if (parameter.kind == "integer" || parameter.kind == "number") {
    // The range the intent declares; without one, any count a person would type.
    field = gtk_spin_button_new_with_range(parameter.minimum.value_or(0), parameter.maximum.value_or(1000),
                                           parameter.kind == "integer" ? 1 : 0.1);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(field), value.is_number() ? value.get<double>() : 0);
    // Enter is "Done" here too (the spin button's text field takes the key).
    g_object_set(gtk_editable_get_delegate(GTK_EDITABLE(field)), "activates-default", TRUE, nullptr);
  } else if (parameter.kind == "boolean") {
    field = gtk_switch_new();
    gtk_switch_set_active(GTK_SWITCH(field), value.is_boolean() && value.get<bool>());
  } else {
    field = gtk_entry_new();
    gtk_editable_set_text(GTK_EDITABLE(field), value.is_string() ? value.get<std::string>().c_str() : "");
    gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);  // Enter is "Done"
  }
  gtk_widget_set_valign(field, GTK_ALIGN_CENTER);
  gtk_widget_set_name(field, ("parameter-" + parameter.name).c_str());
  return field;
}

}  // namespace

}  // namespace board

// The form's window, built from EditWidgetDialog.ui; its actions and keys are declared
// together in class_init.
struct _VeloraEditWidgetDialog {
  AdwWindow parent_instance;
  AdwPreferencesGroup* parameters;  // one row per parameter
  board::EditForm* form;            // owned; deleted with the window
};
G_DECLARE_FINAL_TYPE(VeloraEditWidgetDialog, velora_edit_widget_dialog, VELORA, EDIT_WIDGET_DIALOG, AdwWindow)
G_DEFINE_FINAL_TYPE(VeloraEditWidgetDialog, velora_edit_widget_dialog, ADW_TYPE_WINDOW)

static void velora_edit_widget_dialog_init(VeloraEditWidgetDialog* dialog) {
  gtk_widget_init_template(GTK_WIDGET(dialog));
}

static void velora_edit_widget_dialog_dispose(GObject* object) {
  auto* dialog = VELORA_EDIT_WIDGET_DIALOG(object);
  delete std::exchange(dialog->form, nullptr);
  gtk_widget_dispose_template(GTK_WIDGET(object), velora_edit_widget_dialog_get_type());
  G_OBJECT_CLASS(velora_edit_widget_dialog_parent_class)->dispose(object);
}

static void velora_edit_widget_dialog_class_init(VeloraEditWidgetDialogClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = velora_edit_widget_dialog_dispose;
  auto* widgets = GTK_WIDGET_CLASS(klass);
  gtk_widget_class_set_template_from_resource(widgets, "/org/velora/Widgets/EditWidgetDialog.ui");
  gtk_widget_class_bind_template_child(widgets, VeloraEditWidgetDialog, parameters);
  // edit.done (Ctrl+Enter, or Enter in a text or number field) hands the values over and closes the
  // form; Escape closes it and changes nothing.
  gtk_widget_class_install_action(widgets, "edit.done", nullptr, [](GtkWidget* widget, const char*, GVariant*) {
    board::EditForm* form = VELORA_EDIT_WIDGET_DIALOG(widget)->form;
    if (!form) return;
    nlohmann::json parameters = nlohmann::json::object();
    for (std::size_t i = 0; i < form->kind.parameters.size(); ++i)
      parameters[form->kind.parameters[i].name] = board::valueOf(form->kind.parameters[i], form->fields[i]);
    form->done(parameters);
    gtk_window_destroy(GTK_WINDOW(widget));
  });
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_Return, GDK_CONTROL_MASK, "edit.done", nullptr);
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_KP_Enter, GDK_CONTROL_MASK, "edit.done", nullptr);
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_Escape, GdkModifierType(0), "window.close", nullptr);
}

namespace board {

void showEditWidget(GtkWindow* parent, const WidgetKind& kind, const nlohmann::json& current,
                    std::function<void(nlohmann::json parameters)> done) {
  std::string title = "Edit " + (kind.displayName.empty() ? kind.kind : kind.displayName);
  auto* dialog = VELORA_EDIT_WIDGET_DIALOG(g_object_new(velora_edit_widget_dialog_get_type(), "title", title.c_str(),
                                                        "transient-for", parent, "application",
                                                        gtk_window_get_application(parent), nullptr));
  dialog->form = new EditForm{kind, {}, std::move(done)};
  adw_preferences_group_set_description(dialog->parameters, kind.description.c_str());
  for (const auto& parameter : kind.parameters) {
    nlohmann::json value =
        current.is_object() && current.contains(parameter.name) ? current[parameter.name] : parameter.initial;
    GtkWidget* field = fieldFor(parameter, value);
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row),
                                  parameter.title.empty() ? parameter.name.c_str() : parameter.title.c_str());
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), field);
    if (parameter.kind == "boolean") adw_action_row_set_activatable_widget(ADW_ACTION_ROW(row), field);
    adw_preferences_group_add(dialog->parameters, row);
    dialog->form->fields.push_back(field);
  }
  // The first field has the focus: a person types the new value at once.
  if (!dialog->form->fields.empty()) gtk_window_set_focus(GTK_WINDOW(dialog), dialog->form->fields.front());
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace board
