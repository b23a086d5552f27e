#include "views/text/FontMap.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "foundation/Log.h"
#include "views/text/FontRules.h"

namespace views::text {

namespace {
PangoFontMap* makeFontMap() {
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map) return pango_cairo_font_map_new();
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    foundation::Log::diagnostic("views: fontconfig could not load the system configuration; texts use Pango's defaults");
    return map;
  }
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(fontRules()), FcTrue)) {
    foundation::Log::diagnostic("views: the toolkit's font rules did not load; custom font names fall back to the default face");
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

std::mutex& pangoLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace views::text
