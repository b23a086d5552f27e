/*
 * Assembles the predictive filters widget by joining its intent, timeline provider and entry view
 * into one configuration. The provider supplies entries, and the content builder turns each into a
 * view tree.
 */
#include "PredictiveWidget/PredictiveFilters.h"

#include "PredictiveWidget/PredictiveFiltersEntryView.h"
#include "PredictiveWidget/PredictiveProvider.h"
#include "foundation/Bundle.h"
#include "widgets/SystemVersion.h"

widgets::WidgetConfiguration PredictiveFilters::body() const {
  widgets::WidgetConfiguration configuration =
      widgets::IntentConfiguration<FiltersConfigurationIntent>(
          kind, PredictiveProvider(),
          [](const PredictiveEntry& entry, const views::Environment& environment) {
            // The family comes from the environment at drawing time, so one builder serves all the
            // supported sizes.
            return PredictiveFiltersEntryView{entry, environment.family}.body();
          })
          .configurationDisplayName(foundation::NSLocalizedString("myPFiltersInLinea"))
          .description(foundation::NSLocalizedString("Predictive Filter Widget"))
          .supportedFamilies({widgets::WidgetFamily::systemMedium, widgets::WidgetFamily::systemLarge,
                              widgets::WidgetFamily::systemExtraLarge});
  // Earlier systems get the configuration with its margins setting untouched.
  if (!widgets::systemVersionAtLeast(17.0)) return configuration;
  return configuration.contentMarginsDisabled();
}
