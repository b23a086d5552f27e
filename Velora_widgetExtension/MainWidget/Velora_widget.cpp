/*
 * Declares the main widget by tying the configurable intent, the provider and the entry view
 * together under one kind. The system version is checked both when the configuration is built and
 * when an entry is drawn.
 */
#include "MainWidget/Velora_widget.h"

#include "MainWidget/Provider.h"
#include "MainWidget/Velora_widgetEntryView.h"
#include "foundation/Bundle.h"
#include "views/Elements.h"
#include "widgets/SystemVersion.h"

namespace {

views::AnyView content(const SimpleEntry& entry) {
  views::AnyView view = Velora_widgetEntryView{entry, true, true}.body();
  // Before 17.0 the view is returned as built; from 17.0 it is given an empty container
  // background, which the system expects of widgets.
  if (!widgets::systemVersionAtLeast(17.0)) return view;
  return view.containerBackground(views::ContainerBackgroundPlacement::widget, views::Alignment::center(),
                                  views::EmptyView());
}

}  // namespace

widgets::WidgetConfiguration Velora_widget::body() const {
  const bool current = widgets::systemVersionAtLeast(17.0);
  widgets::WidgetConfiguration configuration =
      widgets::IntentConfiguration<ConfigurationIntent>(kind, Provider(), content)
          .configurationDisplayName(foundation::NSLocalizedString("Smart Filter"))
          .description(foundation::NSLocalizedString("Auto improves"));
  // Earlier versions are offered the small and medium sizes only and keep their margins; from 17.0
  // the extra-large size is added and the default margins are turned off.
  if (!current)
    return configuration.supportedFamilies({widgets::WidgetFamily::systemSmall, widgets::WidgetFamily::systemMedium});
  return configuration
      .supportedFamilies({widgets::WidgetFamily::systemSmall, widgets::WidgetFamily::systemMedium,
                          widgets::WidgetFamily::systemExtraLarge})
      .contentMarginsDisabled();
}
