/*
 * Describes the widget to the host by joining the provider, which makes the entries, to the view,
 * which is built from each entry when it is drawn. Title and description are looked up as
 * localized strings.
 */
#include "LockscreenWidget/Lockscreen.h"

#include "LockscreenWidget/LockProvider.h"
#include "LockscreenWidget/LockscreenEntryView.h"
#include "foundation/Bundle.h"
#include "widgets/SystemVersion.h"

widgets::WidgetConfiguration Lockscreen::body() const {
  widgets::WidgetConfiguration configuration =
      widgets::StaticConfiguration(kind, LockProvider(),
                                   [](const LockSimpleEntry& entry) { return LockscreenEntryView{entry}.body(); })
          .configurationDisplayName(foundation::NSLocalizedString("lock_widget_title"))
          .description(foundation::NSLocalizedString("lock_widget_desc"))
          .supportedFamilies({widgets::WidgetFamily::accessoryRectangular, widgets::WidgetFamily::accessoryInline,
                              widgets::WidgetFamily::systemSmall});
  // From 17.0 the system adds content margins by default, so they are switched off there; earlier
  // versions get the configuration unchanged.
  if (!widgets::systemVersionAtLeast(17.0)) return configuration;
  return configuration.contentMarginsDisabled();
}
