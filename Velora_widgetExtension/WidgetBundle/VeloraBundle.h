#pragma once
// VeloraBundle: the widget bundle of the extension, the widgets it declares in the order the
// host lists them.
#include <vector>

#include "widgets/Configuration.h"

struct VeloraBundle {
  std::vector<widgets::WidgetConfiguration> body() const;
};
