// The bridge between our pixels and Cairo: colours land the right way round, our pixels are
// read as they are, copies into Cairo's order and back change nothing, and the opacity check
// looks only where it is asked to.
#include "graphics/Surfaces.h"

#include <gtest/gtest.h>

#include <array>

#include "graphics/Color.h"
#include "graphics/Opacity.h"
#include "graphics_fixtures.h"

namespace {

using namespace graphicstest;

// Every pixel different, some translucent: (x, y) gives red x*40, green y*40, blue 200, alpha
// 255 or, in the last column, 128 (premultiplied).
imaging::PixelBuffer pattern(int w, int h) {
  imaging::PixelBuffer px(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = px.row(y) + x * 4;
      const int a = x == w - 1 ? 128 : 255;
      p[0] = static_cast<std::uint8_t>(x * 40 * a / 255);
      p[1] = static_cast<std::uint8_t>(y * 40 * a / 255);
      p[2] = static_cast<std::uint8_t>(200 * a / 255);
      p[3] = static_cast<std::uint8_t>(a);
    }
  return px;
}

TEST(Surfaces, AColourSetThroughTheCoreLandsInOurOrder) {
  const struct {
    Straight colour;
    Pixel expected;
  } cases[] = {
      {{1, 0, 0, 1}, {255, 0, 0, 255}},
      {{0, 0, 1, 1}, {0, 0, 255, 255}},
      {{0.2, 0.6, 1.0, 1}, {51, 153, 255, 255}},
      {{1, 0, 0, 0.5}, {128, 0, 0, 128}},  // premultiplied
  };
  for (const auto& c : cases) {
    imaging::PixelBuffer px(3, 2);
    graphics::Surface surface = graphics::drawingSurface(px);
    ASSERT_TRUE(surface);
    graphics::Context cr = graphics::makeContext(surface.get());
    ASSERT_TRUE(cr);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    graphics::setSourceColor(cr.get(), c.colour);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(surface.get());
    EXPECT_EQ(at(px, 2, 1), c.expected) << c.colour.red << " " << c.colour.blue << " " << c.colour.alpha;
  }
}

// Our pixels read in place and painted unscaled onto a clear target give the same bytes.
TEST(Surfaces, OurPixelsAreReadAsTheyAre) {
  const imaging::PixelBuffer source = pattern(5, 4);
  for (auto alpha : {graphics::Alpha::asStored, graphics::Alpha::detect}) {
    imaging::PixelBuffer target(5, 4);
    graphics::Surface in = graphics::readingSurface(source, alpha);
    graphics::Surface out = graphics::drawingSurface(target);
    ASSERT_TRUE(in && out);
    graphics::Context cr = graphics::makeContext(out.get());
    cairo_set_source_surface(cr.get(), in.get(), 0, 0);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(out.get());
    EXPECT_EQ(target.bytes, source.bytes);
  }
}

TEST(Surfaces, DetectReadsOpaquePixelsWithoutAlpha) {
  imaging::PixelBuffer opaque = pattern(4, 4);
  for (int y = 0; y < 4; ++y) opaque.row(y)[3 * 4 + 3] = 255;
  const imaging::PixelBuffer translucent = pattern(4, 4);
  EXPECT_EQ(cairo_image_surface_get_format(graphics::readingSurface(opaque, graphics::Alpha::detect).get()),
            CAIRO_FORMAT_RGB24);
  EXPECT_EQ(cairo_image_surface_get_format(graphics::readingSurface(translucent, graphics::Alpha::detect).get()),
            CAIRO_FORMAT_ARGB32);
  EXPECT_FALSE(graphics::readingSurface(imaging::PixelBuffer{}));
  EXPECT_FALSE(graphics::readingSurface(*imaging::UIImage::empty()));
}

TEST(Surfaces, CairoOrderCopiesRoundTrip) {
  const imaging::PixelBuffer source = pattern(6, 5);
  graphics::Surface copy = graphics::cairoOrderCopy(source, 1, 2, 4, 3);
  ASSERT_TRUE(copy);
  // In Cairo's order the word is 0xAARRGGBB: blue is the first byte.
  cairo_surface_flush(copy.get());
  const unsigned char* first = cairo_image_surface_get_data(copy.get());
  EXPECT_EQ(first[0], at(source, 1, 2)[2]);
  EXPECT_EQ(first[2], at(source, 1, 2)[0]);

  const imaging::PixelBuffer back = graphics::fromCairoOrder(copy.get(), false);
  ASSERT_EQ(back.width, 4);
  ASSERT_EQ(back.height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(back, x, y), at(source, x + 1, y + 2)) << x << "," << y;
  EXPECT_EQ(at(graphics::fromCairoOrder(copy.get(), true), 3, 0)[3], 255);

  EXPECT_FALSE(graphics::cairoOrderCopy(source, 3, 0, 4, 1));  // past the right edge
  EXPECT_FALSE(graphics::cairoOrderCopy(source, 0, 0, 0, 1));
}

TEST(Opacity, LooksOnlyAtTheColumnsAndRowsAsked) {
  imaging::PixelBuffer px(8, 6);
  for (std::size_t i = 3; i < px.bytes.size(); i += 4) px.bytes[i] = 255;
  px.row(4)[6 * 4 + 3] = 254;  // one translucent pixel at (6, 4)
  const struct {
    int x0, y0, x1, y1;
    bool opaque;
  } cases[] = {
      {0, 0, 8, 6, false},   {0, 0, 6, 6, true}, {0, 0, 8, 4, true},  {6, 4, 7, 5, false},
      {-5, -5, 6, 99, true}, {7, 0, 8, 6, true}, {3, 3, 3, 5, false},  // no pixels at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graphics::isOpaque(px, c.x0, c.y0, c.x1, c.y1), c.opaque)
        << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
  EXPECT_FALSE(graphics::isOpaque(px));
}

}  // namespace
