#pragma once
// UIFont and text drawing with Pango. A font is a family name and a size in points.
#include <cairo.h>

#include <string>

#include "foundation/Export.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

namespace ui {

struct VELORA_EXPORT UIFont {
  std::string family = "Inter";
  double pointSize = 17;
  bool bold = false;
  static UIFont systemFontOfSize(double size) { return UIFont{"Inter", size, false}; }
  static UIFont boldSystemFontOfSize(double size) { return UIFont{"Inter", size, true}; }
};

enum class NSTextAlignment { left = 0, center = 1, right = 2 };

// Draws `text` inside `rect`, wrapped to its width (numberOfLines 0 = as many as fit),
// vertically centred; the rest is clipped.
VELORA_EXPORT void drawText(cairo_t* cr, const std::string& text, const UIFont& font, const UIColor& color,
                            NSTextAlignment alignment, const CGRect& rect, int numberOfLines);

}  // namespace ui
