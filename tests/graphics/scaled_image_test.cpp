// Pictures sampled straight into the target, opaque ones copied and translucent ones blended
// over it: what Cairo's bilinear filter with padded edges draws, to within two levels (where
// a position rounds the other way), wherever every edge lies on whole pixels; anything else
// is left to Cairo, with nothing drawn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Bands.h"
#include "graphics/Handles.h"
#include "graphics/ScaledImage.h"
#include "graphics/Surfaces.h"
#include "graphics_fixtures.h"

namespace {

using graphicstest::largestDifference;

// A picture with noise, hard edges and smooth ramps, the same every time; `translucent`
// gives it alpha from clear to opaque (premultiplied), else it is opaque.
imaging::PixelBuffer picture(int w, int h, bool translucent = false) {
  imaging::PixelBuffer px(w, h);
  unsigned seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = px.row(y) + x * 4;
      seed = seed * 1103515245u + 12345u;
      const int alpha = translucent ? std::array{0, 255, 128, 40, 255, 200}[(x / 2 + y) % 6] : 255;
      const int colour[3] = {static_cast<int>(seed >> 24), (x * 255) / std::max(1, w - 1),
                             (x / 3 + y / 2) % 2 ? 255 : 0};
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(colour[c] * alpha / 255);
      p[3] = static_cast<std::uint8_t>(alpha);
    }
  return px;
}

// How a picture is placed: user space scaled and moved before the fill, under a clip given
// in target pixels.
struct Placement {
  double scaleX, scaleY, moveX, moveY;
  double clipX, clipY, clipW, clipH;
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
};

// Draws `source` as drawImageSurface does, through `fill` at the end.
void place(cairo_t* cr, const Placement& p, const std::function<void(cairo_t*)>& fill) {
  cairo_save(cr);
  cairo_rectangle(cr, p.clipX, p.clipY, p.clipW, p.clipH);
  cairo_clip(cr);
  cairo_set_operator(cr, p.op);
  cairo_translate(cr, p.moveX, p.moveY);
  cairo_scale(cr, p.scaleX, p.scaleY);
  fill(cr);
  cairo_restore(cr);
}

void cairoFill(cairo_t* cr, cairo_surface_t* source, int w, int h) {
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
}

// A target of w x h filled with one grey, so that what is not drawn shows.
imaging::PixelBuffer grey(int w, int h) {
  imaging::PixelBuffer px(w, h);
  for (std::size_t i = 0; i < px.bytes.size(); ++i) px.bytes[i] = 90;
  for (std::size_t i = 3; i < px.bytes.size(); i += 4) px.bytes[i] = 255;
  return px;
}

TEST(ScaledImage, SamplesAsCairoDoesWhereEveryEdgeIsOnWholePixels) {
  struct Case {
    const char* name;
    int sourceW, sourceH, targetW, targetH;
    Placement placement;
  };
  const Case cases[] = {
      // A camera frame enlarged into a canvas, as a shot's composition draws it.
      {"enlarged", 54, 72, 225, 300, {225.0 / 54, 300.0 / 72, 0, 0, 0, 0, 225, 300}},
      {"reduced", 64, 48, 20, 15, {20.0 / 64, 15.0 / 48, 0, 0, 0, 0, 20, 15}},
      {"same size", 30, 20, 30, 20, {1, 1, 0, 0, 0, 0, 30, 20}},
      {"stretched unevenly", 16, 16, 40, 56, {2.5, 3.5, 0, 0, 0, 0, 40, 56}},
      // Aspect fill: the picture overhangs the clip on both sides by fractions of a pixel.
      {"overhanging a clip", 40, 30, 60, 60, {2, 2, -10.25, 0, 0, 0, 60, 60}},
      {"moved inside a clip", 20, 20, 100, 80, {3, 2.5, 17, 9, 20, 10, 50, 40}},
      {"clipped to nothing", 20, 20, 40, 40, {2, 2, 0, 0, 50, 50, 10, 10}},
      {"copied, not blended", 20, 20, 50, 50, {2.5, 2.5, 0, 0, 0, 0, 50, 50, CAIRO_OPERATOR_SOURCE}},
  };
  for (bool translucent : {false, true}) {
    for (const auto& c : cases) {
      imaging::PixelBuffer source = picture(c.sourceW, c.sourceH, translucent);
      graphics::Surface reading =
          graphics::readingSurface(source, translucent ? graphics::Alpha::asStored : graphics::Alpha::opaque);
      ASSERT_TRUE(reading);
      imaging::PixelBuffer expected = grey(c.targetW, c.targetH), drawn = grey(c.targetW, c.targetH);
      {
        graphics::Surface surface = graphics::drawingSurface(expected);
        graphics::Context cr = graphics::makeContext(surface.get());
        place(cr.get(), c.placement, [&](cairo_t* s) { cairoFill(s, reading.get(), c.sourceW, c.sourceH); });
        cairo_surface_flush(surface.get());
      }
      bool sampled = false;
      {
        graphics::Surface surface = graphics::drawingSurface(drawn);
        graphics::Context cr = graphics::makeContext(surface.get());
        place(cr.get(), c.placement, [&](cairo_t* s) { sampled = graphics::fillWithScaledImage(s, reading.get()); });
        cairo_surface_flush(surface.get());
      }
      const std::string name = std::string(c.name) + (translucent ? ", translucent" : ", opaque");
      EXPECT_TRUE(sampled) << name;
      EXPECT_LE(largestDifference(drawn, expected), 2) << name;
    }
  }
}

// Drawn in bands on several threads, each band samples what the whole picture would have there.
TEST(ScaledImage, BandsSampleWhatOnePassDoes) {
  imaging::PixelBuffer source = picture(90, 120);
  graphics::Surface reading = graphics::readingSurface(source, graphics::Alpha::opaque);
  const Placement placement{1500.0 / 90, 2000.0 / 120, 0, 0, 0, 0, 1500, 2000};
  imaging::PixelBuffer whole = grey(1500, 2000), banded = grey(1500, 2000);
  {
    graphics::Surface surface = graphics::drawingSurface(whole);
    graphics::Context cr = graphics::makeContext(surface.get());
    place(cr.get(), placement, [&](cairo_t* s) { ASSERT_TRUE(graphics::fillWithScaledImage(s, reading.get())); });
    cairo_surface_flush(surface.get());
  }
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  graphics::drawInBands(banded, identity, [&](cairo_t* band) {
    place(band, placement, [&](cairo_t* s) { graphics::fillWithScaledImage(s, reading.get()); });
  });
  EXPECT_EQ(largestDifference(whole, banded), 0);
}

// Every case where a target pixel would be partly covered, or that is not a fill of sampled
// pixels, is declined before anything is drawn.
TEST(ScaledImage, LeavesEverythingElseToCairo) {
  imaging::PixelBuffer source = picture(20, 20, true);
  graphics::Surface opaque = graphics::readingSurface(source, graphics::Alpha::opaque);
  graphics::Surface translucent = graphics::readingSurface(source, graphics::Alpha::asStored);
  graphics::Surface masks = graphics::makeImageSurface(CAIRO_FORMAT_A8, 20, 20);
  struct Case {
    const char* name;
    cairo_surface_t* source;
    cairo_format_t target;
    std::function<void(cairo_t*)> setUp;
  };
  const Case cases[] = {
      {"a mask as source", masks.get(), CAIRO_FORMAT_ARGB32, [](cairo_t*) {}},
      {"translucent over a target without alpha", translucent.get(), CAIRO_FORMAT_RGB24, [](cairo_t*) {}},
      {"rotated", opaque.get(), CAIRO_FORMAT_ARGB32, [](cairo_t* cr) { cairo_rotate(cr, 0.3); }},
      {"flipped", opaque.get(), CAIRO_FORMAT_ARGB32,
       [](cairo_t* cr) {
         cairo_translate(cr, 40, 0);
         cairo_scale(cr, -2, 2);
       }},
      {"edge across pixels", opaque.get(), CAIRO_FORMAT_ARGB32, [](cairo_t* cr) { cairo_translate(cr, 3.5, 0); }},
      {"uneven scale leaves a partial pixel", translucent.get(), CAIRO_FORMAT_ARGB32,
       [](cairo_t* cr) { cairo_scale(cr, 1.53, 1.53); }},
      {"round clip", opaque.get(), CAIRO_FORMAT_ARGB32,
       [](cairo_t* cr) {
         cairo_arc(cr, 20, 20, 15, 0, 6.3);
         cairo_clip(cr);
       }},
      {"clip across pixels", opaque.get(), CAIRO_FORMAT_ARGB32,
       [](cairo_t* cr) {
         cairo_rectangle(cr, 0.5, 0, 10, 10);
         cairo_clip(cr);
       }},
      {"adding", opaque.get(), CAIRO_FORMAT_ARGB32, [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_ADD); }},
      {"inside a group", translucent.get(), CAIRO_FORMAT_ARGB32, [](cairo_t* cr) { cairo_push_group(cr); }},
  };
  for (const auto& c : cases) {
    graphics::Surface target = graphics::makeImageSurface(c.target, 40, 40);
    ASSERT_TRUE(target);
    graphics::Context cr = graphics::makeContext(target.get());
    cairo_set_source_rgb(cr.get(), 0.35, 0.35, 0.35);
    cairo_paint(cr.get());
    cairo_surface_flush(target.get());
    const unsigned char* data = cairo_image_surface_get_data(target.get());
    const std::vector<unsigned char> before(data, data + cairo_image_surface_get_stride(target.get()) * 40);
    c.setUp(cr.get());
    EXPECT_FALSE(graphics::fillWithScaledImage(cr.get(), c.source)) << c.name;
    cairo_surface_flush(target.get());
    EXPECT_EQ(std::vector<unsigned char>(data, data + before.size()), before) << c.name;
  }
}

}  // namespace
