// Banded work on the imaging pool: every row is worked on once, and drawing in bands gives
// the pixels of one pass.
#include "graphics/Bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Surfaces.h"
#include "graphics_fixtures.h"
#include "imaging/WorkerPool.h"

namespace {

using namespace graphicstest;

TEST(Bands, EveryRowOnce) {
  for (auto [rows, perRow] : {std::pair{1, 1}, {7, 10}, {3000, 2000}, {13, 1 << 20}}) {
    std::vector<std::atomic<int>> seen(rows);
    graphics::forEachBand(rows, perRow, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) seen[y]++;
    });
    for (int y = 0; y < rows; ++y) ASSERT_EQ(seen[y].load(), 1) << rows << " rows, row " << y;
  }
}

// Antialiased shapes across band boundaries, text-free so that the result does not depend on
// fonts.
void drawShapes(cairo_t* cr) {
  graphics::setSourceColor(cr, Straight{0.1, 0.3, 0.9, 1});
  cairo_paint(cr);
  graphics::setSourceColor(cr, Straight{1, 0.2, 0.1, 0.7});
  cairo_arc(cr, 300.3, 251.7, 170.25, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_line_width(cr, 3.3);
  graphics::setSourceColor(cr, Straight{0, 0, 0, 1});
  cairo_move_to(cr, 10, 10);
  cairo_line_to(cr, 590, 490);
  cairo_stroke(cr);
}

// Draws with `draw` into a w x h buffer through `matrix`, in one pass or in bands; the number of
// bands it took goes to `bands`.
imaging::PixelBuffer drawn(int w, int h, const cairo_matrix_t& matrix, bool inBands,
                           const std::function<void(cairo_t*)>& draw, int& bands) {
  imaging::PixelBuffer px(w, h);
  std::atomic<int> count{0};
  if (inBands) {
    graphics::drawInBands(px, matrix, [&](cairo_t* cr) {
      ++count;
      draw(cr);
    });
  } else {
    graphics::Surface surface = graphics::drawingSurface(px);
    graphics::Context cr = graphics::makeContext(surface.get());
    cairo_set_matrix(cr.get(), &matrix);
    draw(cr.get());
    count = 1;
    cr.reset();
    cairo_surface_flush(surface.get());
  }
  bands = count;
  return px;
}

// 1800 x 1500 pixels: several bands wherever the pool has a worker. Fills and strokes come
// out exactly as in one pass; a picture scaled with filtering comes out within a level or two
// (Cairo steps the filter from each band's first row), where a band put in the wrong place
// would be off by far more.
TEST(Bands, DrawingInBandsGivesThePixelsOfOnePass) {
  const int w = 1800, h = 1500;
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, 3, 3);
  imaging::PixelBuffer small(12, 9);
  for (std::size_t i = 0; i < small.bytes.size(); ++i) small.bytes[i] = static_cast<std::uint8_t>(i * 37 % 256);
  for (std::size_t i = 3; i < small.bytes.size(); i += 4) small.bytes[i] = 255;
  graphics::Surface picture = graphics::readingSurface(small);
  auto drawPicture = [&](cairo_t* cr) {
    drawShapes(cr);
    cairo_scale(cr, 37.3, 41.9);
    cairo_set_source_surface(cr, picture.get(), 0.3, 0.2);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, 0.8);
  };
  int bands = 0, single = 0;
  EXPECT_EQ(drawn(w, h, matrix, true, drawShapes, bands).bytes, drawn(w, h, matrix, false, drawShapes, single).bytes);
  if (imaging::WorkerPool::shared().workers() > 0) {
    EXPECT_GT(bands, 1);
  }
  EXPECT_LE(
      largestDifference(drawn(w, h, matrix, true, drawPicture, bands), drawn(w, h, matrix, false, drawPicture, single)),
      2);
}

}  // namespace
