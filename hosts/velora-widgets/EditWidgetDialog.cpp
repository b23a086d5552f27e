#include "EditWidgetDialog.h"

#include <adwaita.h>

#include <memory>

namespace board {

namespace {

struct Form {
  WidgetKind kind;
  std::vector<GtkWidget*> fields;  // one per parameter, in declaration order
  std::function<void(nlohmann::json)> done;
};

nlohmann::json valueOf(const IntentParameter& parameter, GtkWidget* field) {
  if (parameter.kind == "integer")
    return static_cast<long long>(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(field)));
  if (parameter.kind == "number") return gtk_spin_button_get_value(GTK_SPIN_BUTTON(field));
  if (parameter.kind == "boolean") return static_cast<bool>(gtk_switch_get_active(GTK_SWITCH(field)));
  return std::string(gtk_editable_get_text(GTK_EDITABLE(field)));
}

}  // namespace

void showEditWidget(GtkWindow* parent, const WidgetKind& kind, const nlohmann::json& current,
                    std::function<void(nlohmann::json parameters)> done) {
  GtkWidget* window = adw_window_new();
  gtk_window_set_title(GTK_WINDOW(window), ("Edit " + kind.displayName).c_str());
  gtk_window_set_transient_for(GTK_WINDOW(window), parent);
  gtk_window_set_application(GTK_WINDOW(window), gtk_window_get_application(parent));
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, -1);
  auto* form = new Form{kind, {}, std::move(done)};
  g_object_set_data_full(G_OBJECT(window), "form", form, [](gpointer data) { delete static_cast<Form*>(data); });

  GtkWidget* group = adw_preferences_group_new();
  adw_preferences_group_set_description(ADW_PREFERENCES_GROUP(group), kind.description.c_str());
  for (const auto& parameter : kind.parameters) {
    nlohmann::json value =
        current.is_object() && current.contains(parameter.name) ? current[parameter.name] : parameter.initial;
    GtkWidget* field;
    if (parameter.kind == "integer" || parameter.kind == "number") {
      // The range the intent declares; without one, any count a person would type.
      field = gtk_spin_button_new_with_range(parameter.minimum.value_or(0), parameter.maximum.value_or(1000),
                                             parameter.kind == "integer" ? 1 : 0.1);
      gtk_spin_button_set_value(GTK_SPIN_BUTTON(field), value.is_number() ? value.get<double>() : 0);
    } else if (parameter.kind == "boolean") {
      field = gtk_switch_new();
      gtk_switch_set_active(GTK_SWITCH(field), value.is_boolean() && value.get<bool>());
    } else {
      field = gtk_entry_new();
      gtk_editable_set_text(GTK_EDITABLE(field), value.is_string() ? value.get<std::string>().c_str() : "");
    }
    gtk_widget_set_valign(field, GTK_ALIGN_CENTER);
    gtk_widget_set_name(field, ("parameter-" + parameter.name).c_str());
    GtkWidget* row = adw_action_row_new();
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row),
                                  parameter.title.empty() ? parameter.name.c_str() : parameter.title.c_str());
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), field);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), row);
    form->fields.push_back(field);
  }

  GtkWidget* header = adw_header_bar_new();
  GtkWidget* doneButton = gtk_button_new_with_label("Done");
  gtk_widget_add_css_class(doneButton, "suggested-action");
  adw_header_bar_pack_end(ADW_HEADER_BAR(header), doneButton);
  g_signal_connect(doneButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer shown) {
                     auto* filled = static_cast<Form*>(g_object_get_data(G_OBJECT(shown), "form"));
                     nlohmann::json parameters = nlohmann::json::object();
                     for (std::size_t i = 0; i < filled->kind.parameters.size(); ++i)
                       parameters[filled->kind.parameters[i].name] =
                           valueOf(filled->kind.parameters[i], filled->fields[i]);
                     filled->done(parameters);
                     gtk_window_destroy(GTK_WINDOW(shown));
                   }),
                   window);
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_bottom(group, 18);
  gtk_widget_set_margin_start(group, 18);
  gtk_widget_set_margin_end(group, 18);
  gtk_box_append(GTK_BOX(content), header);
  gtk_box_append(GTK_BOX(content), group);
  adw_window_set_content(ADW_WINDOW(window), content);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace board
