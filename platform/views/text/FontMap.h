#pragma once
// The font map every text of the toolkit is shaped and drawn with: the system's fonts under a
// fontconfig configuration of the toolkit's own (the system configuration plus the project's
// rules), so the user's configuration is read but never changed.
#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <mutex>
#include <string>

namespace views::text {

// Made on first use, lives as long as the process. Never null.
PangoFontMap* fontMap();

// The configuration the font map uses: the system's fonts and configuration, then the
// toolkit's rules, then `extraRules` (a fontconfig document, or null). A new one each call,
// owned by the caller (FcConfigDestroy); null when fontconfig cannot load the system's.
FcConfig* loadConfiguration(const char* extraRules);

// Pango's shared font map is not safe to use from two threads at once: every call that shapes
// or draws text holds this lock.
std::mutex& pangoLock();

// The face that draws `description` ("Inter Bold"): family and weight as fontconfig chose.
std::string faceFor(const PangoFontDescription* description);

}  // namespace views::text
