/*
 * Draws one sticker per index by running a recipe from a table on a canvas whose origin is at the
 * centre. Recipes are built from path functions: small helpers add sub-paths, and dieCut, fillPath
 * and strokePath paint them. A path is passed as a function, not as a finished outline, because
 * painting consumes the Cairo path and the same shape is often needed several times. Most recipes
 * call dieCut first for the bordered silhouette and then lay details over it. Line styles, fonts
 * and clips live in the shared context, so a recipe that clips must reset the clip before it draws
 * on.
 */
#include "Stickers.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "Colour.h"
#include "graphics/Canvas.h"
#include "graphics/Color.h"

namespace assets {

namespace {

using PathFn = std::function<void(cairo_t*)>;

// The silhouette `path` as a printed sticker: a soft shadow below, a white border around, then
// the fill. Drawing is in coordinates centred on the canvas.
void dieCut(cairo_t* cr, const PathFn& path, Colour fill, double border = 20) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A stroke is centred on the outline, so half its width shows outside. With border 20 the shadow
  // strokes are 68, 61, 54 and 47 wide and reach 34 down to 23.5 units out, past the white
  // border's 20; their overlap makes the shadow densest near the edge.
  for (int ring = 4; ring >= 1; --ring) {
    // Without save and restore the shift of 8 would add up from ring to ring and also move the
    // sticker itself.
    cairo_save(cr);
    cairo_translate(cr, 0, 8);
    cairo_new_path(cr);
    path(cr);
    graphics::setSourceColor(cr, Colour{0, 0, 0, 0.07});
    cairo_set_line_width(cr, 2 * border + ring * 7);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_new_path(cr);
  path(cr);
  graphics::setSourceColor(cr, Colour{1, 1, 1});
  cairo_set_line_width(cr, 2 * border);
  // Keeps the path so that the interior turns white too, which gives a translucent `fill` a white
  // ground.
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  // Painting the fill last hides the inner half of the white stroke, and also the outlines that
  // overlapping pieces leave inside the silhouette.
  path(cr);
  graphics::setSourceColor(cr, fill);
  cairo_fill(cr);
}

void fillPath(cairo_t* cr, const PathFn& path, Colour colour) {
  // Drops anything left in the current path, which would otherwise be filled along with the shape.
  cairo_new_path(cr);
  path(cr);
  graphics::setSourceColor(cr, colour);
  cairo_fill(cr);
}

void strokePath(cairo_t* cr, const PathFn& path, Colour colour, double width) {
  cairo_new_path(cr);
  path(cr);
  graphics::setSourceColor(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Path pieces (each adds a closed sub-path).
void circle(cairo_t* cr, double x, double y, double r) {
  // Without a new sub-path, cairo_arc would draw a line from the current point to the start of the
  // arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
}

// `angle` is in radians and, as y points down, turns clockwise on screen. rx and ry must not be 0,
// since Cairo can't work with a scale that has no inverse.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry, double angle = 0) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
  // Path points are transformed as they are added, so the ellipse keeps its shape after the
  // restore. A later stroke then has an even width instead of one stretched by rx and ry.
  cairo_restore(cr);
}

// r may be at most half the shorter side. At exactly half, as in the pill badge with h = 190 and r
// = 95, the ends become semicircles.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

void star(cairo_t* cr, double x, double y, double outer, double inner, int points, double turn = 0) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * points; ++i) {
    // Starts at the top and goes clockwise, with even steps on the outer radius and odd ones on
    // the inner. For 5 points the step is 36 degrees, which gives ten corners.
    const double a = turn - std::numbers::pi / 2 + i * std::numbers::pi / points;
    const double r = i % 2 ? inner : outer;
    // The first call has no current point after cairo_new_sub_path, so Cairo treats it as a move.
    cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// Runs from the bottom tip up the left side to the notch and back down the mirrored right side.
// With y = -10 and s = 200 the tip is at 160 and the notch at -94.
void heart(cairo_t* cr, double x, double y, double s) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x, y + 0.85 * s);
  cairo_curve_to(cr, x - 1.15 * s, y + 0.05 * s, x - 0.7 * s, y - 1.0 * s, x, y - 0.42 * s);
  cairo_curve_to(cr, x + 0.7 * s, y - 1.0 * s, x + 1.15 * s, y + 0.05 * s, x, y + 0.85 * s);
  cairo_close_path(cr);
}

// The order of the points sets the winding. Under Cairo's default fill rule, overlapping pieces of
// one path merge when they run the same way and cancel to a hole when they run opposite ways;
// cairo_arc runs clockwise on screen.
void polygon(cairo_t* cr, std::initializer_list<std::array<double, 2>> points) {
  cairo_new_sub_path(cr);
  for (const auto& p : points) cairo_line_to(cr, p[0], p[1]);
  cairo_close_path(cr);
}

// `text` centred on (x, y), as wide as `width` at most and `size` high at most.
void textPath(cairo_t* cr, const char* text, double x, double y, double size, double width) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  if (e.width > width) {
    // Width grows with font size, so one proportional step is enough: text 600 wide at size 150
    // with a limit of 300 goes to size 75. The extents are then measured again, because the
    // centring below depends on them.
    cairo_set_font_size(cr, size * width / e.width);
    cairo_text_extents(cr, text, &e);
  }
  // Text is placed by its baseline origin, not by its visible box. Taking off the bearings centres
  // the ink itself.
  cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, text);
}

// Computed at start-up; hex() reads no other global, so the order of initialisation doesn't
// matter.
const Colour kInk = hex("#2B2B3A");
const Colour kWhite = {1, 1, 1};
const Colour kFaceYellow = hex("#FFD23F");

// The common first layer of the face stickers; features drawn before it would be covered.
void faceBase(cairo_t* cr) {
  dieCut(
      cr, [](cairo_t* c) { circle(c, 0, 0, 185); }, kFaceYellow);
}
void eyes(cairo_t* cr) {
  fillPath(
      cr,
      [](cairo_t* c) {
        ellipse(c, -62, -45, 22, 34);
        ellipse(c, 62, -45, 22, 34);
      },
      kInk);
}
// Angles grow downwards from the x axis, so 0.15 pi to 0.85 pi is the lower part of the circle and
// curves up at the ends.
void smile(cairo_t* cr, double width = 16) {
  strokePath(
      cr, [](cairo_t* c) { cairo_arc(c, 0, 10, 100, 0.15 * std::numbers::pi, 0.85 * std::numbers::pi); }, kInk, width);
}

// Sticker recipes. Each draws around the canvas centre.
void noSticker(cairo_t* cr) {
  // Ring and slash share one path so that each colour is laid in a single stroke. The slash ends
  // at 117, about 165 * cos 45 degrees, which puts it on the ring.
  const PathFn mark = [](cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_arc(c, 0, 0, 165, 0, 2 * std::numbers::pi);
    cairo_move_to(c, -117, 117);
    cairo_line_to(c, 117, -117);
  };
  // The white stroke is 30 wider than the grey one, leaving a 15 unit border on each side; there
  // is no shadow because dieCut isn't used.
  strokePath(cr, mark, kWhite, 64);
  strokePath(cr, mark, hex("#8A9099"), 34);
}

void heartSticker(cairo_t* cr) {
  dieCut(
      cr, [](cairo_t* c) { heart(c, 0, -10, 200); }, hex("#FF3B5C"));
}

void starSticker(cairo_t* cr) {
  // The upper tip reaches 210 from the star's centre but the lower ones only about 170 down.
  // Moving the centre to y = 15 balances it: the star spans -195 to 185.
  dieCut(
      cr, [](cairo_t* c) { star(c, 0, 15, 210, 90, 5); }, hex("#FFC93C"));
  fillPath(
      cr, [](cairo_t* c) { star(c, 0, 15, 120, 52, 5); }, hex("#FFE08A"));
}

void sunSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        circle(c, 0, 0, 120);
        for (int i = 0; i < 12; ++i) {
          // w is half a ray's width at its base, about 9 degrees against a spacing of 30, so rays
          // stay apart. They start at 135 and the disc ends at 120; the 20 unit borders from both
          // sides fill that gap with white.
          const double a = i * std::numbers::pi / 6, w = 0.16;
          polygon(c, {{135 * std::cos(a - w), 135 * std::sin(a - w)},
                      {205 * std::cos(a), 205 * std::sin(a)},
                      {135 * std::cos(a + w), 135 * std::sin(a + w)}});
        }
      },
      hex("#FF8C1A"));
  fillPath(
      cr, [](cairo_t* c) { circle(c, 0, 0, 110); }, hex("#FFD23F"));
}

void smileySticker(cairo_t* cr) {
  faceBase(cr);
  eyes(cr);
  smile(cr);
}

void winkSticker(cairo_t* cr) {
  faceBase(cr);
  fillPath(
      cr, [](cairo_t* c) { ellipse(c, -62, -45, 22, 34); }, kInk);
  // The range 1.1 pi to 1.9 pi is the upper part of the circle, so the closed eye arches upwards,
  // unlike the smile.
  strokePath(
      cr, [](cairo_t* c) { cairo_arc(c, 62, -35, 30, 1.1 * std::numbers::pi, 1.9 * std::numbers::pi); }, kInk, 14);
  smile(cr);
  // Painted after the smile, whose lowest point is at y = 110, so that the tongue hangs over the
  // line.
  fillPath(
      cr, [](cairo_t* c) { ellipse(c, 40, 115, 26, 34, 0.3); }, hex("#FF6B8B"));
}

void coolSticker(cairo_t* cr) {
  faceBase(cr);
  // The bridge runs from -30 to 30 and goes 10 units into each lens, so the three shapes fill as
  // one piece.
  fillPath(
      cr,
      [](cairo_t* c) {
        roundedRect(c, -150, -85, 130, 80, 30);
        roundedRect(c, 20, -85, 130, 80, 30);
        roundedRect(c, -30, -75, 60, 16, 6);
      },
      kInk);
  fillPath(
      cr,
      [](cairo_t* c) {
        polygon(c, {{-130, -75}, {-105, -75}, {-135, -25}, {-150, -25}});
      },
      hex("#5A6B8C"));
  strokePath(
      cr,
      [](cairo_t* c) {
        cairo_move_to(c, -60, 85);
        cairo_curve_to(c, -10, 110, 50, 100, 85, 60);
      },
      kInk, 16);
}

void heartEyesSticker(cairo_t* cr) {
  faceBase(cr);
  fillPath(
      cr,
      [](cairo_t* c) {
        heart(c, -65, -45, 42);
        heart(c, 65, -45, 42);
      },
      hex("#FF3B5C"));
  // cairo_close_path joins the arc's ends with a straight chord, which turns the curve into an
  // open mouth. The tongue goes on afterwards and fits inside it.
  fillPath(
      cr,
      [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_arc(c, 0, 40, 95, 0.05 * std::numbers::pi, 0.95 * std::numbers::pi);
        cairo_close_path(c);
      },
      kInk);
  fillPath(
      cr, [](cairo_t* c) { ellipse(c, 0, 112, 45, 18); }, hex("#FF6B8B"));
}

void rainbowSticker(cairo_t* cr) {
  // The outer arc runs over the top and the inner one runs back, so the closed path bounds only
  // the band between the radii 215 and 85.
  const PathFn band = [](cairo_t* c) {
    cairo_new_sub_path(c);
    cairo_arc(c, 0, 90, 215, std::numbers::pi, 2 * std::numbers::pi);
    cairo_arc_negative(c, 0, 90, 85, 2 * std::numbers::pi, std::numbers::pi);
    cairo_close_path(c);
  };
  dieCut(cr, band, hex("#FF4D4D"));
  const char* colours[] = {"#FF4D4D", "#FF9F1C", "#FFD93D", "#4CD964", "#2FA8FF", "#8E5CF7"};
  for (int i = 0; i < 6; ++i) {
    // Six bands of 22 units: the first spans 215 to 193, the last 105 to 83. That goes 2 units
    // past the silhouette's inner edge at 85, so no red base shows there.
    const double outer = 215 - i * 22;
    fillPath(
        cr,
        [outer](cairo_t* c) {
          cairo_new_sub_path(c);
          cairo_arc(c, 0, 90, outer, std::numbers::pi, 2 * std::numbers::pi);
          cairo_arc_negative(c, 0, 90, outer - 22, 2 * std::numbers::pi, std::numbers::pi);
          cairo_close_path(c);
        },
        hex(colours[i]));
  }
}

void cloudSticker(cairo_t* cr) {
  // The circles and the flat-bottomed bar overlap; dieCut's last fill covers the outlines where
  // they cross.
  const PathFn cloud = [](cairo_t* c) {
    circle(c, -100, 30, 80);
    circle(c, -20, -40, 110);
    circle(c, 95, 0, 90);
    roundedRect(c, -180, 20, 360, 110, 55);
  };
  dieCut(cr, cloud, hex("#A8DBFF"));
  fillPath(cr, [](cairo_t* c) { ellipse(c, -40, -80, 40, 22, -0.4); }, {1, 1, 1, 0.7});
}

void boltSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        polygon(c, {{40, -220}, {-130, 30}, {-10, 30}, {-60, 220}, {130, -50}, {10, -50}, {70, -220}});
      },
      hex("#FFC300"));
}

void crownSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        polygon(c, {{-180, 120}, {-200, -90}, {-95, 10}, {0, -140}, {95, 10}, {200, -90}, {180, 120}});
        circle(c, -200, -105, 26);
        circle(c, 0, -160, 26);
        circle(c, 200, -105, 26);
      },
      hex("#F5B800"));
  // The band lies over the crown's lower edge from y = 70 to 120, and the jewels drawn after it
  // sit on its middle line, y = 95.
  fillPath(
      cr, [](cairo_t* c) { roundedRect(c, -180, 70, 360, 50, 10); }, hex("#D99A00"));
  fillPath(
      cr,
      [](cairo_t* c) {
        circle(c, -100, 95, 16);
        circle(c, 100, 95, 16);
      },
      hex("#E8334A"));
  fillPath(
      cr, [](cairo_t* c) { circle(c, 0, 95, 18); }, hex("#2F80ED"));
}

void flowerSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        for (int i = 0; i < 6; ++i)
          circle(c, 110 * std::cos(i * std::numbers::pi / 3), 110 * std::sin(i * std::numbers::pi / 3), 85);
      },
      hex("#FF7EB6"));
  // Needed as well as decorative: the petals' centres are 110 out with radius 85, so they leave an
  // opening of about 25 to 31 units around the centre. This disc covers it.
  fillPath(
      cr, [](cairo_t* c) { circle(c, 0, 0, 75); }, hex("#FFD23F"));
  // Seven steps of 0.9 radians make 6.3, just over a full turn, so the dots are spaced almost
  // evenly.
  fillPath(
      cr,
      [](cairo_t* c) {
        for (int i = 0; i < 7; ++i) circle(c, 35 * std::cos(i * 0.9), 35 * std::sin(i * 0.9), 8);
      },
      hex("#F29E00"));
}

void moonSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        circle(c, -30, 20, 160);
        star(c, 160, -150, 55, 20, 4);
      },
      hex("#FFE9A8"));
  fillPath(
      cr,
      [](cairo_t* c) {
        circle(c, -80, -20, 30);
        circle(c, 20, 80, 40);
        circle(c, 40, -60, 18);
      },
      hex("#F2CF6B"));
  // The same star at a smaller size leaves a pale rim of the silhouette's colour around it.
  fillPath(
      cr, [](cairo_t* c) { star(c, 160, -150, 40, 14, 4); }, hex("#FFC300"));
}

void balloonSticker(cairo_t* cr) {
  const PathFn string = [](cairo_t* c) {
    cairo_move_to(c, 0, 120);
    cairo_curve_to(c, -40, 160, 40, 190, 0, 235);
  };
  // The string is drawn before the balloon, whose knot then covers its upper end. White at 26
  // under ink at 6 leaves a border of 10 on each side.
  strokePath(cr, string, kWhite, 26);
  strokePath(cr, string, kInk, 6);
  dieCut(
      cr,
      [](cairo_t* c) {
        ellipse(c, 0, -60, 140, 170);
        polygon(c, {{-22, 125}, {0, 100}, {22, 125}});
      },
      hex("#FF3B5C"));
  fillPath(cr, [](cairo_t* c) { ellipse(c, -55, -130, 28, 50, 0.4); }, {1, 1, 1, 0.55});
}

void cameraSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        roundedRect(c, -200, -110, 400, 260, 40);
        roundedRect(c, -80, -160, 160, 80, 24);
      },
      hex("#4D5BFF"));
  // The lens is built from the outside in: each smaller disc leaves a ring of the one below, here
  // 25 units of white around the dark glass.
  fillPath(
      cr, [](cairo_t* c) { circle(c, 0, 25, 100); }, kWhite);
  fillPath(
      cr, [](cairo_t* c) { circle(c, 0, 25, 75); }, kInk);
  fillPath(cr, [](cairo_t* c) { circle(c, -25, 0, 22); }, {1, 1, 1, 0.8});
  fillPath(
      cr, [](cairo_t* c) { roundedRect(c, 120, -85, 50, 30, 8); }, hex("#FFD23F"));
}

void noteSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        ellipse(c, -110, 140, 62, 46, -0.4);
        ellipse(c, 110, 100, 62, 46, -0.4);
        polygon(c, {{-70, 135}, {-70, -140}, {150, -190}, {150, 95}, {120, 95}, {120, -100}, {-40, -65}, {-40, 135}});
      },
      hex("#8E44AD"));
}

void pizzaSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        polygon(c, {{0, 220}, {-190, -130}, {190, -130}});
        roundedRect(c, -210, -190, 420, 80, 40);
      },
      hex("#FFC94A"));
  // The crust repeats the silhouette's own rectangle, so it recolours that part exactly, up to the
  // white border.
  fillPath(
      cr, [](cairo_t* c) { roundedRect(c, -210, -190, 420, 80, 40); }, hex("#D9893B"));
  fillPath(
      cr,
      [](cairo_t* c) {
        circle(c, -60, -50, 38);
        circle(c, 70, -40, 34);
        circle(c, 0, 80, 32);
      },
      hex("#E23D28"));
}

void iceCreamSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        polygon(c, {{-110, 20}, {110, 20}, {0, 235}});
        circle(c, -55, -20, 95);
        circle(c, 60, -20, 95);
        circle(c, 0, -110, 90);
      },
      hex("#E9B872"));
  const PathFn cone = [](cairo_t* c) { polygon(c, {{-110, 20}, {110, 20}, {0, 235}}); };
  fillPath(cr, cone, hex("#E9B872"));
  cairo_new_path(cr);
  cone(cr);
  // Clipping to the cone lets the grid lines run past its slanted sides and still end at its edge.
  // cairo_clip consumes the path, hence the second call to cone().
  cairo_clip(cr);
  strokePath(
      cr,
      [](cairo_t* c) {
        // Each step adds two crossing diagonals, shifted by 45; for i = 0 they run from -60 to 60
        // and from 60 to -60.
        for (int i = -4; i <= 4; ++i) {
          cairo_move_to(c, i * 45 - 60, 20);
          cairo_line_to(c, i * 45 + 60, 240);
          cairo_move_to(c, i * 45 + 60, 20);
          cairo_line_to(c, i * 45 - 60, 240);
        }
      },
      hex("#C98E45"), 6);
  // Must come before the scoops, which would otherwise be cut off at the cone's outline. It
  // removes every clip in force, not just the one set above.
  cairo_reset_clip(cr);
  // Each scoop is 10 units smaller in radius than its circle in the silhouette, which leaves a
  // biscuit-coloured rim.
  fillPath(
      cr, [](cairo_t* c) { circle(c, -55, -20, 85); }, hex("#FF8FB1"));
  fillPath(
      cr, [](cairo_t* c) { circle(c, 60, -20, 85); }, hex("#8FE3C9"));
  fillPath(
      cr, [](cairo_t* c) { circle(c, 0, -110, 80); }, hex("#FFF1C9"));
  fillPath(
      cr, [](cairo_t* c) { circle(c, 10, -190, 22); }, hex("#E8334A"));
}

void gemSticker(cairo_t* cr) {
  const PathFn gem = [](cairo_t* c) { polygon(c, {{-200, -60}, {-110, -170}, {110, -170}, {200, -60}, {0, 200}}); };
  dieCut(cr, gem, hex("#33C8E8"));
  // The facets use the gem's own corners, so their outer edges coincide with the silhouette. The
  // lines drawn last cover the seams.
  fillPath(
      cr,
      [](cairo_t* c) {
        polygon(c, {{-200, -60}, {-110, -170}, {-50, -60}});
      },
      hex("#8DE6F5"));
  fillPath(
      cr,
      [](cairo_t* c) {
        polygon(c, {{50, -60}, {110, -170}, {200, -60}});
      },
      hex("#1FA3C4"));
  strokePath(
      cr,
      [](cairo_t* c) {
        cairo_move_to(c, -200, -60);
        cairo_line_to(c, 200, -60);
        cairo_move_to(c, -50, -60);
        cairo_line_to(c, 0, 200);
        cairo_line_to(c, 50, -60);
      },
      hex("#1486A3"), 6);
}

void flameSticker(cairo_t* cr) {
  // Returns a path for a flame of scale s about the origin. The inner lambda holds s by value
  // because it is called after the outer one has returned.
  auto flame = [](double s) {
    return [s](cairo_t* c) {
      cairo_new_sub_path(c);
      cairo_move_to(c, 0, -220 * s);
      cairo_curve_to(c, 60 * s, -120 * s, 170 * s, -40 * s, 150 * s, 80 * s);
      cairo_curve_to(c, 135 * s, 170 * s, 70 * s, 215 * s, 0, 215 * s);
      cairo_curve_to(c, -70 * s, 215 * s, -140 * s, 170 * s, -150 * s, 80 * s);
      cairo_curve_to(c, -160 * s, -20 * s, -70 * s, -60 * s, 0, -220 * s);
      cairo_close_path(c);
    };
  };
  dieCut(cr, flame(1.0), hex("#FF5A1F"));
  cairo_save(cr);
  cairo_translate(cr, 0, 70);
  fillPath(cr, flame(0.6), hex("#FFB020"));
  // Adds to the shift of 70, making 120 in all. The flames then nest: their bottoms are at 215,
  // 199 and 184.5, their tips at -220, -62 and 54.
  cairo_translate(cr, 0, 50);
  fillPath(cr, flame(0.3), hex("#FFE680"));
  cairo_restore(cr);
}

void catSticker(cairo_t* cr) {
  dieCut(
      cr,
      [](cairo_t* c) {
        ellipse(c, 0, 30, 190, 160);
        polygon(c, {{-175, -30}, {-150, -210}, {-50, -110}});
        polygon(c, {{50, -110}, {150, -210}, {175, -30}});  // mirrored points, same winding as the left ear
      },
      hex("#FF9F43"));
  fillPath(
      cr,
      [](cairo_t* c) {
        polygon(c, {{-150, -60}, {-140, -170}, {-80, -110}});
        polygon(c, {{150, -60}, {140, -170}, {80, -110}});
      },
      hex("#FFC6D0"));
  fillPath(
      cr,
      [](cairo_t* c) {
        ellipse(c, -70, 10, 20, 32);
        ellipse(c, 70, 10, 20, 32);
      },
      kInk);
  fillPath(
      cr,
      [](cairo_t* c) {
        polygon(c, {{-18, 60}, {18, 60}, {0, 80}});
      },
      hex("#E8334A"));
  strokePath(
      cr,
      [](cairo_t* c) {
        for (int side : {-1, 1}) {
          for (int k = -1; k <= 1; ++k) {
            // Three whiskers per side fan outwards: they start 18 units apart at x = 50 and end 30
            // apart at x = 165, with `side` mirroring them.
            cairo_move_to(c, side * 50, 85 + k * 18);
            cairo_line_to(c, side * 165, 75 + k * 30);
          }
        }
      },
      kInk, 5);
}

void sparklesSticker(cairo_t* cr) {
  auto sparkle = [](double x, double y, double r) {
    // Each side has both control points at the same spot, 0.12 r from the centre on each axis,
    // which pulls it inwards and leaves four sharp tips.
    return [=](cairo_t* c) {
      cairo_new_sub_path(c);
      cairo_move_to(c, x, y - r);
      cairo_curve_to(c, x + 0.12 * r, y - 0.12 * r, x + 0.12 * r, y - 0.12 * r, x + r, y);
      cairo_curve_to(c, x + 0.12 * r, y + 0.12 * r, x + 0.12 * r, y + 0.12 * r, x, y + r);
      cairo_curve_to(c, x - 0.12 * r, y + 0.12 * r, x - 0.12 * r, y + 0.12 * r, x - r, y);
      cairo_curve_to(c, x - 0.12 * r, y - 0.12 * r, x - 0.12 * r, y - 0.12 * r, x, y - r);
      cairo_close_path(c);
    };
  };
  dieCut(cr, sparkle(-40, 30, 170), hex("#FFCC00"));
  dieCut(cr, sparkle(140, -130, 80), hex("#7FD3FF"));
  dieCut(cr, sparkle(150, 150, 55), hex("#FF8FD8"));
}

void planetSticker(cairo_t* cr) {
  const PathFn ring = [](cairo_t* c) { ellipse(c, 0, 0, 220, 60, -0.35); };
  const PathFn planet = [](cairo_t* c) { circle(c, 0, 0, 130); };
  // The full ring goes down first so that the planet hides its back half; the front half is drawn
  // again at the end.
  strokePath(cr, ring, kWhite, 70);
  strokePath(cr, ring, hex("#FFB347"), 26);
  dieCut(cr, planet, hex("#8E5CF7"));
  fillPath(
      cr, [](cairo_t* c) { ellipse(c, -30, -50, 80, 20, -0.35); }, hex("#A985FA"));
  // The front half of the ring passes over the planet: clip to the half below the ring's axis.
  cairo_new_path(cr);
  cairo_save(cr);
  // The ring is tilted by the same angle, so in the turned axes y >= 0 is exactly its front half.
  cairo_rotate(cr, -0.35);
  cairo_rectangle(cr, -300, 0, 600, 300);
  // The restore must come before the clip. The clip is part of the saved state and would be undone
  // with it, while the path is not and survives.
  cairo_restore(cr);
  cairo_clip(cr);
  strokePath(cr, ring, hex("#FFB347"), 26);
  cairo_reset_clip(cr);
}

// Word stickers: a word over a badge (or alone), each a row of this table.
enum class Badge { none, burst, pill, bubble, ribbon };
struct WordSticker {
  const char* word;
  Badge badge;
  const char* badgeColour;
  const char* textColour;
};

// Gives an empty function for Badge::none, and calling that would throw; wordSticker returns
// before it gets that far.
PathFn badgePath(Badge badge) {
  switch (badge) {
    case Badge::burst:
      return [](cairo_t* c) { star(c, 0, 0, 225, 175, 16); };
    case Badge::pill:
      return [](cairo_t* c) { roundedRect(c, -220, -95, 440, 190, 95); };
    case Badge::bubble:
      return [](cairo_t* c) {
        ellipse(c, 0, -20, 215, 150);
        polygon(c, {{-90, 90}, {-140, 200}, {0, 110}});
      };
    case Badge::ribbon:
      return [](cairo_t* c) {
        polygon(c, {{-235, -40}, {-160, -40}, {-160, 110}, {-235, 110}, {-195, 35}});
        polygon(c, {{195, 35}, {235, 110}, {160, 110}, {160, -40}, {235, -40}});
        roundedRect(c, -185, -90, 370, 170, 20);
      };
    case Badge::none:
      break;
  }
  return {};
}

void wordSticker(cairo_t* cr, const WordSticker& s) {
  // Puts the word at the middle of its badge: the bubble's ellipse is centred at -20, and the
  // ribbon's plate, from -90 to 80, at -5.
  const double textY = s.badge == Badge::bubble ? -20 : s.badge == Badge::ribbon ? -5 : 0;
  const double textWidth = s.badge == Badge::none ? 440 : 300;
  // Captures by reference, which holds because the path is used only during this call.
  const PathFn text = [&](cairo_t* c) { textPath(c, s.word, 0, textY, 150, textWidth); };
  if (s.badge == Badge::none) {
    // With no badge the letters themselves are the silhouette, with a slightly thinner border of
    // 18; badgeColour isn't read.
    dieCut(cr, text, hex(s.textColour), 18);
    return;
  }
  dieCut(cr, badgePath(s.badge), hex(s.badgeColour));
  fillPath(cr, text, hex(s.textColour));
}

void confetti(cairo_t* cr) {
  const char* colours[] = {"#FF3B5C", "#FFC300", "#2FA8FF", "#4CD964", "#8E5CF7"};
  for (int i = 0; i < 14; ++i) {
    // A step of 2.4 radians, about 137.5 degrees, spreads the pieces without visible spokes. Radii
    // 170, 195 and 220 repeat every 3 pieces and colours every 5, so no pairing of the two recurs
    // within 14.
    const double a = i * 2.4, r = 170 + (i % 3) * 25;
    fillPath(
        cr, [=](cairo_t* c) { roundedRect(c, r * std::cos(a) - 12, r * std::sin(a) - 7, 24, 14, 5); },
        hex(colours[i % 5]));
  }
}

const WordSticker kWow{"WOW", Badge::burst, "#FFD23F", "#7B2FF7"};
const WordSticker kCiao{"CIAO", Badge::pill, "#FF5C8A", "#FFFFFF"};
const WordSticker kLove{"LOVE", Badge::none, "", "#FF2D55"};
const WordSticker kOmg{"OMG", Badge::bubble, "#2FA8FF", "#FFFFFF"};
const WordSticker kYay{"YAY!", Badge::ribbon, "#18B89B", "#FFFFFF"};
const WordSticker kHello{"HELLO", Badge::pill, "#FF8C1A", "#FFFFFF"};
const WordSticker kParty{"PARTY", Badge::none, "", "#E0338F"};
const WordSticker kXoxo{"XOXO", Badge::none, "", "#C2185B"};

// A sticker's index is its place here, so inserting or moving a row changes what the later indices
// draw. Too many rows don't compile; too few leave empty functions that throw when called.
const std::function<void(cairo_t*)> kRecipes[kStickerCount] = {
    noSticker,
    heartSticker,
    starSticker,
    sunSticker,
    smileySticker,
    [](cairo_t* c) { wordSticker(c, kWow); },
    [](cairo_t* c) { wordSticker(c, kCiao); },
    rainbowSticker,
    cloudSticker,
    boltSticker,
    crownSticker,
    flowerSticker,
    [](cairo_t* c) { wordSticker(c, kLove); },
    moonSticker,
    winkSticker,
    coolSticker,
    balloonSticker,
    [](cairo_t* c) { wordSticker(c, kOmg); },
    cameraSticker,
    noteSticker,
    pizzaSticker,
    iceCreamSticker,
    [](cairo_t* c) { wordSticker(c, kYay); },
    gemSticker,
    flameSticker,
    heartEyesSticker,
    catSticker,
    [](cairo_t* c) { wordSticker(c, kHello); },
    sparklesSticker,
    [](cairo_t* c) {
      // Confetti goes first so that the word covers any pieces behind it.
      confetti(c);
      wordSticker(c, kParty);
    },
    planetSticker,
    [](cairo_t* c) { wordSticker(c, kXoxo); },
};

}  // namespace

// REQUIRES: 0 <= index < kStickerCount, as the table is indexed directly.
imaging::Image drawSticker(int index) {
  graphics::Canvas canvas(kStickerSide, kStickerSide);
  cairo_t* cr = canvas.state();
  // Moved before scaling, so the offset is in pixels and the origin stays at the exact centre
  // whatever the scale.
  cairo_translate(cr, kStickerSide / 2.0, kStickerSide / 2.0);
  // Recipes draw in a 480-wide box around the centre; scale keeps room for border and shadow.
  cairo_scale(cr, 0.92, 0.92);
  // The scale applies to line widths too: a 20 unit border comes out 18.4 pixels wide.
  kRecipes[index](cr);
  return imaging::UIImage::withPixels(canvas.share());
}

}  // namespace assets
