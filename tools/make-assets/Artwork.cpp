/*
 * Paints four pictures with Cairo, each on its own canvas whose pixels become the returned image.
 * Both logos move the origin to the canvas centre and scale up, so one unit-box mark serves both
 * sizes and its line widths grow with it. Gradients go through linearFill, which fills whatever
 * path is current and leaves none behind. Layers go on back to front, so the order of calls
 * decides what covers what.
 */
#include "Artwork.h"

#include <cmath>
#include <numbers>

#include "Colour.h"
#include "graphics/Canvas.h"
#include "graphics/Color.h"

namespace assets {

namespace {

// The mark, an aperture ring around a "V", drawn in a unit box centred on (0, 0).
void markPath(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 0.42, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
}

// lineWidth is in mark units: 0.09 at the logo's scale of 120 is 10.8 pixels. The first stroke
// consumes the ring, so the V starts as a path of its own.
void drawMark(cairo_t* cr, Colour colour, double lineWidth) {
  graphics::setSourceColor(cr, colour);
  cairo_set_line_width(cr, lineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr);
  markPath(cr);
  cairo_stroke(cr);
  cairo_move_to(cr, -0.2, -0.16);
  cairo_line_to(cr, 0, 0.2);
  cairo_line_to(cr, 0.2, -0.16);
  cairo_stroke(cr);
}

void linearFill(cairo_t* cr, double x0, double y0, double x1, double y1,
                std::initializer_list<std::pair<double, Colour>> stops) {
  // The end points are in the user space current at this call; beyond them Cairo extends the end
  // colours. The context holds its own reference to the pattern, so ours can be dropped after the
  // fill.
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (const auto& [at, c] : stops) graphics::addColorStop(p, at, c);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

}  // namespace

imaging::Image drawLogoVelora() {
  graphics::Canvas canvas(132, 132);
  cairo_t* cr = canvas.state();
  cairo_translate(cr, 66, 66);
  cairo_scale(cr, 120, 120);
  // A halo of widening, fading strokes, then the white mark.
  for (int i = 5; i >= 1; --i) drawMark(cr, {0, 0, 0, 0.06}, 0.09 + i * 0.025);
  // The widest halo stroke, 0.215, reaches (0.42 + 0.1075) * 120 = 63.3 pixels from the centre,
  // within the 66 there are.
  drawMark(cr, {1, 1, 1, 1}, 0.09);
  return imaging::UIImage::withPixels(canvas.share());
}

imaging::Image drawLogoTheme() {
  graphics::Canvas canvas(126, 126);
  cairo_t* cr = canvas.state();
  cairo_new_sub_path(cr);
  const double r = 28, s = 126;
  // Only the corners are drawn: Cairo links each arc to the end of the last one with a straight
  // line, which makes the sides.
  cairo_arc(cr, s - r, r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, s - r, s - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, r, s - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, r, r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
  linearFill(cr, 0, 0, s, s, {{0.0, hex("#FF9A3C")}, {0.55, hex("#FF4F70")}, {1.0, hex("#8C4BFF")}});
  cairo_translate(cr, s / 2, s / 2);
  cairo_scale(cr, 110, 110);
  drawMark(cr, {1, 1, 1, 1}, 0.1);
  return imaging::UIImage::withPixels(canvas.share());
}

imaging::Image drawPlaceholder() {
  const int side = 612;
  graphics::Canvas canvas(side, side);
  cairo_t* cr = canvas.state();
  // Pass 1: an evening sky, warm at the horizon.
  cairo_rectangle(cr, 0, 0, side, side);
  linearFill(cr, 0, 0, 0, side * 0.7, {{0.0, hex("#6A7BD8")}, {0.55, hex("#D7A1D9")}, {1.0, hex("#FFD3A5")}});
  // Pass 2: a low sun with a glow.
  cairo_pattern_t* glow = cairo_pattern_create_radial(400, 330, 30, 400, 330, 220);
  graphics::addColorStop(glow, 0, Colour{1, 0.95, 0.8, 0.9});
  // cairo_paint covers the whole canvas, so the outer stop has alpha 0 to leave the sky beyond
  // radius 220 as it was.
  graphics::addColorStop(glow, 1, Colour{1, 0.85, 0.7, 0});
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  cairo_arc(cr, 400, 330, 55, 0, 2 * std::numbers::pi);
  graphics::setSourceColor(cr, hex("#FFF4D6"));
  cairo_fill(cr);
  // Pass 3: ranges of hills, lighter and bluer with distance.
  struct Hills {
    double base, amplitude, phase, frequency;
    const char* top;
    const char* bottom;
  };
  // Ordered far to near: each later range sits lower and is painted over the foot of the one
  // before.
  const Hills ranges[] = {
      {360, 40, 0.3, 2.1, "#B9A3D9", "#D9B8D9"},
      {420, 45, 1.9, 1.6, "#8C7CC9", "#B495C9"},
      {490, 50, 4.0, 1.2, "#5E5AA8", "#7E6AA8"},
      {560, 35, 2.6, 2.4, "#3C3D7A", "#4E4682"},
  };
  for (const Hills& h : ranges) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, side);
    // 612 is a multiple of 4, so the last point falls exactly on the right edge.
    for (int x = 0; x <= side; x += 4) {
      const double t = x / double(side);
      // The weights 0.7 and 0.3 add up to 1, which keeps the ridge within `amplitude` of `base`.
      // The first range at x = 0 gives 0.353, so y = 360 - 40 * 0.353 = 345.9.
      const double y =
          h.base - h.amplitude * (std::sin(t * std::numbers::pi * h.frequency + h.phase) * 0.7 +
                                  std::sin(t * std::numbers::pi * h.frequency * 2.3 + h.phase * 1.7) * 0.3);
      cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, side, side);
    cairo_close_path(cr);
    linearFill(cr, 0, h.base - h.amplitude, 0, side, {{0.0, hex(h.top)}, {1.0, hex(h.bottom)}});
  }
  return imaging::UIImage::withPixels(canvas.share());
}

imaging::Image drawSliderThumb() {
  graphics::Canvas canvas(60, 60);
  cairo_t* cr = canvas.state();
  // Soft shadow: stacked faint discs, slightly below the thumb.
  for (int i = 6; i >= 1; --i) {
    // The largest disc, radius 28 about y = 32, just touches the bottom edge at 60.
    cairo_arc(cr, 30, 32, 22 + i, 0, 2 * std::numbers::pi);
    graphics::setSourceColor(cr, Colour{0, 0, 0, 0.05});
    cairo_fill(cr);
  }
  cairo_arc(cr, 30, 30, 23, 0, 2 * std::numbers::pi);
  graphics::setSourceColor(cr, Colour{1, 1, 1, 1});
  cairo_fill(cr);
  cairo_arc(cr, 30, 30, 19.5, 0, 2 * std::numbers::pi);
  linearFill(cr, 0, 10, 0, 50, {{0.0, hex("#FFA53A")}, {1.0, hex("#FF7A00")}});
  return imaging::UIImage::withPixels(canvas.share());
}

}  // namespace assets
