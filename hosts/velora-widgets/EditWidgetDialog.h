#pragma once
// The edit form of a configurable widget: one row per parameter its intent declares (a number
// field for numbers, a switch for booleans, a text field otherwise), filled with the current
// values. "Done" hands the new parameters back. The window is built from EditWidgetDialog.ui;
// the rows are made here. UI thread only.
#include <gtk/gtk.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "ExtensionProcess.h"

namespace board {

void showEditWidget(GtkWindow* parent, const WidgetKind& kind, const nlohmann::json& current,
                    std::function<void(nlohmann::json parameters)> done);

}  // namespace board
