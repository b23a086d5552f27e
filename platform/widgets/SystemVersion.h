#pragma once
// The host's operating-system version as the widget code sees it. A process-wide setting:
// the host sets it (--system-version) before it evaluates a widget bundle's body; widget
// code asks systemVersionAtLeast(17) where its declaration or views differ by version.
// Thread-safe.
#include "foundation/Export.h"
#include "foundation/Result.h"

namespace widgets {

inline constexpr int kDefaultSystemVersion = 17;
inline constexpr int kOldestSystemVersion = 15;

VELORA_EXPORT int systemVersion();
// Accepts kOldestSystemVersion and later; an error otherwise (the setting is unchanged).
VELORA_EXPORT foundation::Status setSystemVersion(int majorVersion);
// True when the host's version is at least `version` (15.0, 16.0, 17.0 ...).
VELORA_EXPORT bool systemVersionAtLeast(double version);

}  // namespace widgets
