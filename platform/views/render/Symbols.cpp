/*
 * Builds Cairo paths for rounded rectangles and for symbols made of a rounded frame with shapes
 * inside it. The shapes are further subpaths of the same path, so they become holes only under the
 * even-odd rule.
 */
#include "views/render/Symbols.h"

#include <algorithm>
#include <cmath>

namespace views::paint {

void roundedRectangle(cairo_t* cr, const imaging::Rect& r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
  if (radius <= 0) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    return;
  }
  const double x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  // Keeps the first arc from being joined by a line to a point left by an earlier subpath; the
  // straight sides come from the lines cairo_arc adds between arcs.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void symbolPath(cairo_t* cr, SystemSymbol symbol, const imaging::Rect& f) {
  // Shape points are fractions of the frame: (0.40, 0.28) in a 100 x 50 frame at the origin is
  // (40, 14).
  auto at = [&](double u, double v) { return std::pair{f.x + u * f.width, f.y + v * f.height}; };
  auto polygon = [&](std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (auto [u, v] : points) {
      auto [x, y] = at(u, v);
      if (first)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
      first = false;
    }
    cairo_close_path(cr);
  };
  roundedRectangle(cr, f, std::min(f.width, f.height) * 0.18);
  if (symbol == SystemSymbol::photoFill) {
    // A landscape cut out of the frame: two hills and a sun.
    polygon({{0.12, 0.84}, {0.36, 0.50}, {0.54, 0.70}, {0.68, 0.56}, {0.88, 0.84}});
    auto [sx, sy] = at(0.70, 0.30);
    cairo_new_sub_path(cr);
    // The radius follows the shorter side, so the sun stays round while the hills stretch.
    cairo_arc(cr, sx, sy, std::min(f.width, f.height) * 0.11, 0, 2 * M_PI);
    cairo_close_path(cr);
  } else {
    // A play triangle cut out of the frame.
    polygon({{0.40, 0.28}, {0.40, 0.72}, {0.67, 0.50}});
  }
}

}  // namespace views::paint
