// A look's LUT image as make-assets draws it: the look's colours at the lut tool's tile places,
// in either layout, and kept whole through the PNG the bundle holds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "LookLut.h"
#include "imaging/Codecs.h"

namespace {

using Pixel = std::array<std::uint8_t, 4>;

Pixel pixelAt(const imaging::UIImage& image, int x, int y) {
  const std::uint8_t* p = image.pixels()->row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::uint8_t level(int index) { return static_cast<std::uint8_t>(std::lround(index * 255 / 63.0)); }

// Red and blue traded, green inverted: no entry is its own mirror image.
const std::vector<assets::ColorTransform> kSwapAndInvert = {[](assets::RGB& c) { c = {c[2], 1 - c[1], c[0]}; }};

TEST(LookLut, TileTHoldsBlueTAtRedXGreenYInBothLayouts) {
  const imaging::Image square = assets::renderLookLut(kSwapAndInvert, 8);
  const imaging::Image strip = assets::renderLookLut(kSwapAndInvert, 64);
  ASSERT_EQ(square->pixelWidth(), 512);
  ASSERT_EQ(square->pixelHeight(), 512);
  ASSERT_EQ(strip->pixelWidth(), 4096);
  ASSERT_EQ(strip->pixelHeight(), 64);
  // Red 5, green 7, blue 10: tile 10 is at tile row 1, column 2 of the square, column 10 of the strip.
  const Pixel expected = {level(10), level(63 - 7), level(5), 255};
  EXPECT_EQ(pixelAt(*square, 2 * 64 + 5, 64 + 7), expected);
  EXPECT_EQ(pixelAt(*strip, 10 * 64 + 5, 7), expected);
  // White is the last entry, at the bottom right: blue 1, green 0, red 1.
  EXPECT_EQ(pixelAt(*square, 511, 511), (Pixel{255, 0, 255, 255}));
}

TEST(LookLut, TheLutSurvivesThePngRoundTrip) {
  const imaging::Image lut = assets::renderLookLut(kSwapAndInvert);
  for (int compression : {0, 6}) {
    auto png = imaging::encodePNG(*lut, compression);
    ASSERT_TRUE(png.ok());
    auto decoded = imaging::decodeImageData(*png);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ((*decoded)->pixels()->bytes, lut->pixels()->bytes) << "compression " << compression;
  }
}

}  // namespace
