/*
 * Builds the one font map that shaping and drawing share, on the first call, from fontconfig's
 * system configuration with the toolkit's rules parsed on top. When that configuration cannot be
 * loaded, callers still get a map, just a plainer one. The lock handed out here guards the map and
 * what is made from it.
 */
#include "views/text/FontMap.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "foundation/Log.h"
#include "foundation/Owned.h"
#include "views/text/FontRules.h"
#include "views/text/detail/FontMap.h"

namespace views::text {

// The caller owns the returned reference. Null means the system configuration failed to load;
// rules that fail are only logged and the configuration is still returned.
FcConfig* detail::loadConfiguration(const char* extraRules) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return nullptr;
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(fontRules()), FcTrue)) {
    foundation::Log::diagnostic(
        "views: the toolkit's font rules did not load; custom font names fall back to the default face");
  }
  if (extraRules) {
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(extraRules), FcTrue)) {
      foundation::Log::diagnostic("views: extra font rules did not load");
    }
    FcConfigBuildFonts(config);  // again, so that rules choosing fonts apply to them
  }
  return config;
}

namespace {
PangoFontMap* makeFontMap() {
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  // Without a FreeType backend the default map is used as it is, since the cast below needs a
  // fontconfig-based map.
  if (!map) return pango_cairo_font_map_new();
  FcConfig* config = detail::loadConfiguration(nullptr);
  if (!config) {
    foundation::Log::diagnostic(
        "views: fontconfig could not load the system configuration; texts use Pango's defaults");
    return map;
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  FcConfigDestroy(config);  // the font map holds its own reference
  return map;
}
}  // namespace

PangoFontMap* fontMap() {
  static PangoFontMap* const map = makeFontMap();
  return map;
}

std::string detail::faceFor(const PangoFontDescription* description) {
  // Declared before the context and the font, so both are released while the lock is still held.
  foundation::MutexLock guard(pangoLock());
  auto context = foundation::Owned<PangoContext>::adopt(pango_font_map_create_context(fontMap()));
  auto font = foundation::Owned<PangoFont>::adopt(pango_font_map_load_font(fontMap(), context.get(), description));
  std::string face;
  if (font) {
    PangoFontDescription* chosen = pango_font_describe(font.get());
    const char* family = pango_font_description_get_family(chosen);
    face = family ? family : "";
    int weight = pango_font_description_get_weight(chosen);
    // Tested from the heaviest down: 900 reads Bold, 600 SemiBold, and anything under 500, light
    // faces included, Regular.
    face += weight >= PANGO_WEIGHT_BOLD       ? " Bold"
            : weight >= PANGO_WEIGHT_SEMIBOLD ? " SemiBold"
            : weight >= PANGO_WEIGHT_MEDIUM   ? " Medium"
                                              : " Regular";
    pango_font_description_free(chosen);
  }
  return face;
}

foundation::Mutex& pangoLock() {
  static foundation::Mutex lock;
  return lock;
}

}  // namespace views::text
