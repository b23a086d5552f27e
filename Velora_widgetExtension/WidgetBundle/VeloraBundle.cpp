/*
 * Builds each widget as a temporary and keeps just the configuration that its body() returns.
 */
#include "WidgetBundle/VeloraBundle.h"

#include "LockscreenWidget/Lockscreen.h"
#include "MainWidget/Velora_widget.h"
#include "PredictiveWidget/PredictiveFilters.h"

std::vector<widgets::WidgetConfiguration> VeloraBundle::body() const {
  return {
      Velora_widget().body(),
      PredictiveFilters().body(),
      Lockscreen().body(),
  };
}
