#pragma once
// Internals of views/text/FontMap.h that its tests reach (exported for them): not part of the toolkit's interface.
#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <string>

#include "foundation/Export.h"

namespace views::text::detail {

// The configuration the font map uses: the system's fonts and configuration, then the
// toolkit's rules, then `extraRules` (a fontconfig document, or null). A new one each call,
// owned by the caller (FcConfigDestroy); null when fontconfig cannot load the system's.
VELORA_EXPORT FcConfig* loadConfiguration(const char* extraRules);

// The face that draws `description` ("Inter Bold"): family and weight as fontconfig chose.
VELORA_EXPORT std::string faceFor(const PangoFontDescription* description);

}  // namespace views::text::detail
