/*
 * Lays out text with Pango and paints it into a rectangle of a cairo context. The layout is built
 * and measured first, because the vertical position depends on its height.
 */
#include "ui/Font.h"

#include <pango/pangocairo.h>

#include "foundation/Owned.h"
#include "graphics/Surfaces.h"
#include "ui/Graphics.h"

namespace ui {

void drawText(cairo_t* cr, const std::string& text, const UIFont& font, const UIColor& color, NSTextAlignment alignment,
              const CGRect& rect, int numberOfLines) {
  if (text.empty() || rect.width <= 0 || rect.height <= 0) return;
  cairo_set_font_options(cr, graphics::textOptions().get());
  auto owned = foundation::Owned<PangoLayout>::adopt(pango_cairo_create_layout(cr));
  PangoLayout* layout = owned.get();
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.c_str());
  // An absolute size is in the context's own units, with no conversion by screen resolution: 17
  // becomes 17 * 1024 Pango units.
  pango_font_description_set_absolute_size(description, font.pointSize * PANGO_SCALE);
  if (font.bold) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, description);
  // The layout keeps its own copy of the description, so this one can be freed here.
  pango_font_description_free(description);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  pango_layout_set_width(layout, static_cast<int>(rect.width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(layout, numberOfLines == 1 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  if (numberOfLines > 0) pango_layout_set_height(layout, -numberOfLines);
  pango_layout_set_alignment(layout, alignment == NSTextAlignment::center  ? PANGO_ALIGN_CENTER
                                     : alignment == NSTextAlignment::right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  // Keeps the clip, colour and position set below from reaching the caller's later drawing.
  cairo_save(cr);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr);
  setSourceColor(cr, color);
  // Text 20 high in a rect of 40 starts 10 below its top; text 60 high starts 10 above it, so the
  // clip cuts both ends equally.
  cairo_move_to(cr, rect.x, rect.y + (rect.height - height) / 2);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

}  // namespace ui
