#pragma once
// PredictiveFilters: the declaration of the predictive filters widget (kind
// "PredictiveFilters"), configured with FiltersConfigurationIntent, in the medium, large and
// extra-large families.
#include <string>

#include "widgets/Configuration.h"

struct PredictiveFilters {
  std::string kind = "PredictiveFilters";

  widgets::WidgetConfiguration body() const;
};
