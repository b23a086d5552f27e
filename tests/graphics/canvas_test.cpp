// The canvas both toolkits draw into: pixels handed to an image are never drawn into again,
// drawing after that goes on from them through the same transform, and pixels edited by hand
// are what Cairo draws over.
#include "graphics/Canvas.h"

#include <gtest/gtest.h>

#include <array>

#include "graphics/Color.h"
#include "graphics_fixtures.h"

namespace {

using namespace graphicstest;

void fill(cairo_t* cr, double x, double y, double w, double h, Straight colour) {
  graphics::setSourceColor(cr, colour);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

TEST(Canvas, SharedPixelsNeverChangeAndDrawingGoesOnFromThem) {
  graphics::Canvas canvas(8, 4);
  ASSERT_TRUE(canvas.isValid());
  cairo_scale(canvas.state(), 2, 2);  // user space: 4 x 2
  fill(canvas.state(), 0, 0, 4, 2, {1, 0, 0, 1});
  auto first = canvas.share();
  auto again = canvas.share();
  EXPECT_EQ(first, again);  // nothing drawn between: the same pixels

  fill(canvas.state(), 0, 0, 1, 1, {0, 0, 1, 1});  // the transform survives the copy
  auto second = canvas.share();
  EXPECT_NE(second, first);
  EXPECT_EQ(at(*first, 0, 0), (std::array{255, 0, 0, 255}));
  EXPECT_EQ(at(*first, 1, 1), (std::array{255, 0, 0, 255}));
  EXPECT_EQ(at(*second, 1, 1), (std::array{0, 0, 255, 255}));
  EXPECT_EQ(at(*second, 2, 2), (std::array{255, 0, 0, 255}));  // the rest carried over

  // Let go of the images: the canvas draws on in place again.
  first.reset();
  again.reset();
  const imaging::PixelBuffer* before = second.get();
  second.reset();
  fill(canvas.state(), 3, 1, 1, 1, {0, 1, 0, 1});
  EXPECT_EQ(canvas.share().get(), before);
}

TEST(Canvas, EditedPixelsAreWhatCairoDrawsOver) {
  graphics::Canvas canvas(4, 4);
  fill(canvas.state(), 0, 0, 4, 4, {1, 0, 0, 1});
  auto shared = canvas.share();
  ASSERT_TRUE(canvas.editPixels([](imaging::PixelBuffer& px) { px.row(0)[1] = 200; }));
  fill(canvas.state(), 0, 0, 2, 1, {0, 0, 1, 0.5});
  auto edited = canvas.share();
  EXPECT_EQ(at(*edited, 0, 0), (std::array{127, 100, 128, 255}));  // half blue over the edit
  EXPECT_EQ(at(*edited, 1, 0), (std::array{127, 0, 128, 255}));
  EXPECT_EQ(at(*shared, 0, 0), (std::array{255, 0, 0, 255}));  // the image taken before
}

TEST(Canvas, SizesCairoCannotDrawAreInvalid) {
  for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {40000, 2}}) {
    graphics::Canvas canvas(w, h);
    EXPECT_FALSE(canvas.isValid()) << w << " x " << h;
    EXPECT_EQ(canvas.state(), nullptr);
    EXPECT_EQ(canvas.share(), nullptr);
  }
}

}  // namespace

// A new canvas holds its start in every pixel, every band of a large one included, also when
// its memory held a picture just before.
TEST(Canvas, StartsClearOrOpaqueBlackEverywhere) {
  struct Case {
    graphics::Canvas::Start start;
    std::array<int, 4> pixel;
  };
  const Case cases[] = {{graphics::Canvas::Start::clear, {0, 0, 0, 0}},
                        {graphics::Canvas::Start::opaqueBlack, {0, 0, 0, 255}}};
  for (const auto& c : cases) {
    for (int round = 0; round < 2; ++round) {
      graphics::Canvas dirty(1500, 1000);  // large enough to be filled in several bands
      fill(dirty.state(), 0, 0, 1500, 1000, {1, 1, 1, 1});
      dirty.share().reset();
    }
    graphics::Canvas canvas(1500, 1000, c.start);
    ASSERT_TRUE(canvas.isValid());
    auto pixels = canvas.share();
    int wrong = 0;
    for (int y = 0; y < pixels->height; ++y)
      for (int x = 0; x < pixels->width; ++x) wrong += at(*pixels, x, y) != c.pixel;
    EXPECT_EQ(wrong, 0) << static_cast<int>(c.start);
  }
}
