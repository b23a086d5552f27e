/*
 * Checks how a table of 64 x 64 x 64 colours is stored as a picture of 64 tiles and read back.
 * renderLut asks a function for the colour at each red, green and blue index and draws it; readLut
 * does the reverse, after the size rule of lutLayoutProblem. The tests pin single pixel positions
 * first, then compare whole tables between layouts and through PNG encoding.
 */
#include <gtest/gtest.h>

#include "LutImage.h"
#include "imaging/Codecs.h"

namespace {

using assets::CubeEntry;

CubeEntry identity(int r, int g, int b) {
  // Adding 31, just under half of 63, makes the integer division round to the nearest level: 32
  // gives (8160 + 31) / 63 = 130.
  auto scale = [](int i) { return static_cast<std::uint8_t>((i * 255 + 31) / 63); };
  return {scale(r), scale(g), scale(b)};
}

TEST(LutLayout, SizeRule) {
  struct Case {
    int width, height;
    bool valid;
  };
  // Both sides must be multiples of 64 and the tiles must number exactly 64: 1024 x 256 holds 16 *
  // 4 = 64, 512 x 576 holds 8 * 9 = 72, and 500 is no multiple.
  const Case cases[] = {{512, 512, true},  {4096, 64, true},  {64, 4096, true}, {1024, 256, true}, {512, 448, false},
                        {500, 500, false}, {512, 576, false}, {0, 0, false},    {64, 64, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(!assets::lutLayoutProblem(c.width, c.height).has_value(), c.valid) << c.width << " x " << c.height;
  }
  EXPECT_EQ(assets::lutLayoutProblem(512, 448).value(), "512 x 448 holds 56 tiles instead of 64");
}

TEST(LutLayout, TileTHoldsBlueTAtRedXGreenY) {
  imaging::Image lut = assets::renderLut(identity);
  ASSERT_EQ(lut->pixelWidth(), 512);
  ASSERT_EQ(lut->pixelHeight(), 512);
  const imaging::PixelBuffer& pixels = *lut->pixels();
  // Tile 10 is in tile row 1, tile column 2: its pixel (5, 7) is at (2 * 64 + 5, 64 + 7).
  const std::uint8_t* p = pixels.row(64 + 7) + (2 * 64 + 5) * 4;
  const CubeEntry expected = identity(5, 7, 10);
  EXPECT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}),
            (std::array<std::uint8_t, 4>{expected[0], expected[1], expected[2], 255}));
  // The last tile is at the bottom right.
  const std::uint8_t* last = pixels.row(511) + 511 * 4;
  EXPECT_EQ(last[0], 255);
  EXPECT_EQ(last[1], 255);
  EXPECT_EQ(last[2], 255);
}

TEST(LutLayout, SquareAndStripLayoutsHoldTheSameTable) {
  // Red rises, green falls and blue wraps in steps of 7, so swapped axes or misplaced tiles change
  // the table.
  auto colour = [](int r, int g, int b) {
    return CubeEntry{static_cast<std::uint8_t>(r * 4), static_cast<std::uint8_t>(255 - g * 4),
                     static_cast<std::uint8_t>((b * 7) % 256)};
  };
  // With 8 the tiles form a square, with 64 a single strip.
  auto square = assets::readLut(*assets::renderLut(colour, 8));
  auto strip = assets::readLut(*assets::renderLut(colour, 64));
  ASSERT_TRUE(square.ok() && strip.ok());
  EXPECT_EQ(*square, *strip);
  // Two layouts could agree and both be wrong, so one entry is also checked against the function
  // itself.
  EXPECT_EQ((*square)[(33 * 64 + 20) * 64 + 9], colour(9, 20, 33));
}

TEST(LutLayout, ReadLutRefusesAnImageOfTheWrongSize) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(512, 448);
  auto table = assets::readLut(*imaging::UIImage::withPixels(pixels));
  ASSERT_FALSE(table.ok());
  EXPECT_NE(table.error().message.find("56 tiles"), std::string::npos);
}

TEST(LutLayout, LutSurvivesThePngRoundTrip) {
  imaging::Image lut = assets::renderLut(identity);
  // The table must come back byte for byte at either compression level, as a changed level would
  // be a changed colour.
  for (int compression : {0, 6}) {
    auto png = imaging::encodePNG(*lut, compression);
    ASSERT_TRUE(png.ok());
    auto decoded = imaging::decodeImageData(*png);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ((*decoded)->pixels()->bytes, lut->pixels()->bytes) << "compression " << compression;
  }
}

}  // namespace
