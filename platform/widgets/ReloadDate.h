#pragma once
// When a host asks a widget for its next timeline, the one rule every host follows.
#include "foundation/Date.h"
#include "foundation/Export.h"
#include "widgets/Request.h"

namespace widgets {

// A policy in the past never makes the host ask sooner than this after the last answer.
inline constexpr double kMinimumReloadSeconds = 1;
// A request that gave no timeline is asked again this much later.
inline constexpr double kRetryReloadSeconds = 300;

// When to ask again after a timeline request that finished at `now`:
//  - after(date): at that date;
//  - atEnd: at the last entry's date (at once for an empty timeline);
//  - a faulty request (no timeline): `retryInterval` later;
// and never sooner than `minimumInterval` after `now`, so a policy in the past cannot make the
// host ask without pause.
VELORA_EXPORT foundation::Date nextReloadDate(const RequestOutcome& outcome, foundation::Date now,
                                              double minimumInterval = kMinimumReloadSeconds,
                                              double retryInterval = kRetryReloadSeconds);

}  // namespace widgets
