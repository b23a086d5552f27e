#pragma once
// The font map every text of the toolkit is shaped and drawn with: the system's fonts under a
// fontconfig configuration of the toolkit's own (the system configuration plus the project's
// rules), so the user's configuration is read but never changed.
#include <pango/pango.h>

#include "foundation/ThreadAnnotations.h"

namespace views::text {

// Made on first use, lives as long as the process. Never null.
PangoFontMap* fontMap();

// Pango's shared font map is not safe to use from two threads at once: every call that shapes
// or draws text holds this lock (functions that expect it held say REQUIRES(pangoLock())).
foundation::Mutex& pangoLock();

}  // namespace views::text
