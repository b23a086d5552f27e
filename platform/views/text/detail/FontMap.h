#pragma once
// Internals of views/text/FontMap.h that its tests reach: not part of the toolkit's interface.
#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <string>

namespace views::text::detail {

// The configuration the font map uses: the system's fonts and configuration, then the
// toolkit's rules, then `extraRules` (a fontconfig document, or null). A new one each call,
// owned by the caller (FcConfigDestroy); null when fontconfig cannot load the system's.
FcConfig* loadConfiguration(const char* extraRules);

// The face that draws `description` ("Inter Bold"): family and weight as fontconfig chose.
std::string faceFor(const PangoFontDescription* description);

}  // namespace views::text::detail
