#pragma once
// Internals of widgets/HostedContent.h that its tests reach (exported for them): not part of the layer's interface.
#include "foundation/Export.h"
#include "widgets/Configuration.h"

namespace widgets::detail {

// Whether the host gives `widget`'s content its default margins in `family` (the rule in
// widgets/HostedContent.h).
VELORA_EXPORT bool hostAddsContentMargins(const WidgetConfiguration& widget, WidgetFamily family);

}  // namespace widgets::detail
