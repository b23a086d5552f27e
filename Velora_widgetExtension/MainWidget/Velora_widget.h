#pragma once
// Velora_widget: the declaration of the main photo widget (kind "Velora_widget"), configured
// with ConfigurationIntent and drawn by Velora_widgetEntryView. From system version 17 the
// widget also offers the extra-large family, draws on an empty container background and
// switches the host's content margins off.
#include <string>

#include "widgets/Configuration.h"

struct Velora_widget {
  std::string kind = "Velora_widget";

  widgets::WidgetConfiguration body() const;
};
