// Checks the pictures the build drew into the two bundles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Cube.h"
#include "LutImage.h"
#include "imaging/Codecs.h"

namespace {

// Both macros must expand to something a path can be built from. The pictures below are looked up
// by file name directly inside these two folders.
const std::filesystem::path kWidgetBundle = WIDGET_BUNDLE;
const std::filesystem::path kMessageBundle = MESSAGE_BUNDLE;

// A decode failure is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller then gets the empty image and can test isEmpty()
// instead of dereferencing null.
imaging::Image load(const std::filesystem::path& file) {
  auto image = imaging::decodeImageFile(file);
  EXPECT_TRUE(image.ok()) << (image ? "" : image.error().message);
  return image ? *image : imaging::UIImage::empty();
}

// A table entry as the LUT image stores it: 8-bit red, green, blue.
using CubeEntry = std::array<int, 3>;

// The table of film<n>.png, entry (r, g, b) at (b * 64 + g) * 64 + r.
std::vector<CubeEntry> lutTable(int n) {
  imaging::Image image = load(kWidgetBundle / ("film" + std::to_string(n) + ".png"));
  auto tiles = lut::lutTilesAcross(image);
  EXPECT_TRUE(tiles.ok()) << "film" << n << ": " << (tiles ? "" : tiles.error().message);
  if (!tiles) return {};
  const lut::Cube cube = lut::cubeFromLutImage(image);
  std::vector<CubeEntry> table(cube.rgb.size() / 3);
  for (std::size_t i = 0; i < table.size(); ++i)
    for (std::size_t c = 0; c < 3; ++c) table[i][c] = static_cast<int>(std::lround(cube.rgb[3 * i + c] * 255));
  return table;
}

// Mean absolute difference per channel, 0..255.
double meanDifference(const std::vector<CubeEntry>& a, const std::vector<CubeEntry>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int c = 0; c < 3; ++c) sum += std::abs(int(a[i][c]) - int(b[i][c]));
  }
  return sum / (a.size() * 3.0);
}

std::vector<CubeEntry> identityTable() {
  std::vector<CubeEntry> table(64 * 64 * 64);
  for (int b = 0; b < 64; ++b)
    for (int g = 0; g < 64; ++g)
      for (int r = 0; r < 64; ++r) {
        auto s = [](int i) { return static_cast<int>(std::lround(i * 255 / 63.0)); };
        table[(b * 64 + g) * 64 + r] = {s(r), s(g), s(b)};
      }
  return table;
}

// Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. A buffer without
// bytes passes.
bool isOpaque(const imaging::UIImage& image) {
  const auto& bytes = image.pixels()->bytes;
  for (std::size_t i = 3; i < bytes.size(); i += 4) {
    if (bytes[i] != 255) return false;
  }
  return true;
}

// Share of fully transparent pixels.
double transparentShare(const imaging::UIImage& image) {
  const auto& bytes = image.pixels()->bytes;
  std::size_t clear = 0;
  for (std::size_t i = 3; i < bytes.size(); i += 4) clear += bytes[i] == 0;
  // Four bytes make a pixel, so a 512 x 512 picture divides by 262144.
  return double(clear) / (bytes.size() / 4);
}

TEST(BundleLuts, EveryLutIsAnOpaque512SquareLut) {
  for (int n = 0; n < 54; ++n) {
    imaging::Image image = load(kWidgetBundle / ("film" + std::to_string(n) + ".png"));
    ASSERT_FALSE(image->isEmpty()) << "film" << n;
    EXPECT_EQ(image->pixelWidth(), 512) << "film" << n;
    EXPECT_EQ(image->pixelHeight(), 512) << "film" << n;
    EXPECT_TRUE(lut::lutTilesAcross(image).ok()) << "film" << n;
    EXPECT_TRUE(isOpaque(*image)) << "film" << n;
  }
  EXPECT_FALSE(std::filesystem::exists(kWidgetBundle / "film54.png"));
}

// Every third entry along each axis (22 x 22 x 22 colours): enough to tell looks apart, and
// cheap enough to compare all pairs in a sanitizer build.
std::vector<CubeEntry> sampled(const std::vector<CubeEntry>& table) {
  std::vector<CubeEntry> out;
  if (table.empty()) return out;
  for (int b = 0; b < 64; b += 3)
    for (int g = 0; g < 64; g += 3)
      for (int r = 0; r < 64; r += 3) out.push_back(table[(b * 64 + g) * 64 + r]);
  return out;
}

TEST(BundleLuts, AllLooksAreClearlyDifferent) {
  std::vector<std::vector<CubeEntry>> tables;
  for (int n = 0; n < 54; ++n) tables.push_back(sampled(lutTable(n)));
  const auto identity = sampled(identityTable());
  for (int i = 0; i < 54; ++i) {
    // Every look changes the picture, and no two looks are near twins: on average each channel
    // of each colour moves by at least 2 levels between any two looks.
    EXPECT_GT(meanDifference(tables[i], identity), 1.0) << "film" << i << " is the identity";
    for (int j = 0; j < i; ++j) {
      EXPECT_GT(meanDifference(tables[i], tables[j]), 2.0) << "film" << i << " and film" << j;
    }
  }
}

TEST(BundleLuts, FallbackLookIsGentleAndWarm) {
  const auto film2 = lutTable(2);
  const auto identity = identityTable();
  // Also stops on a table that failed to load, since the loop below indexes both tables with one
  // counter.
  ASSERT_EQ(film2.size(), identity.size());
  double meanRed = 0, meanBlue = 0;
  int largest = 0;
  for (std::size_t i = 0; i < film2.size(); ++i) {
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(film2[i][c]) - int(identity[i][c])));
    // These sums keep the sign, unlike meanDifference, so shifts up and down cancel and only the
    // overall lean is left. A mean of +2 in red and -1 in blue gives a warmth of 3.
    meanRed += int(film2[i][0]) - int(identity[i][0]);
    meanBlue += int(film2[i][2]) - int(identity[i][2]);
  }
  meanRed /= film2.size();
  meanBlue /= film2.size();
  // Two limits define gentle: the average change stays below 6 levels, and no single channel of
  // any colour moves by more than 32.
  EXPECT_LT(meanDifference(film2, identity), 6.0);
  EXPECT_LE(largest, 32);
  EXPECT_GT(meanRed - meanBlue, 1.0) << "film2 should lean warm";
}

TEST(BundleLuts, MonochromeLookFollowsTheTileOrder) {
  // film21 is black and white with positive filter weights: brightness grows with red along a
  // row of a tile, with green down a tile, and with blue from tile to tile in reading order.
  const auto table = lutTable(21);
  ASSERT_FALSE(table.empty());
  auto at = [&](int r, int g, int b) { return table[(b * 64 + g) * 64 + r]; };
  // Equal channels mean grey; the samples run along red with green and blue held fixed.
  for (int i = 0; i < 64; i += 9) {
    const auto entry = at(i, 40, 13);
    EXPECT_EQ(entry[0], entry[1]);
    EXPECT_EQ(entry[1], entry[2]);
  }
  // One axis moves while the other two stay at 20. Equal neighbours are allowed, because rounding
  // to 8 bits can give two close inputs the same level.
  for (int i = 1; i < 64; ++i) {
    EXPECT_GE(at(i, 20, 20)[0], at(i - 1, 20, 20)[0]) << "red " << i;
    EXPECT_GE(at(20, i, 20)[0], at(20, i - 1, 20)[0]) << "green " << i;
    EXPECT_GE(at(20, 20, i)[0], at(20, 20, i - 1)[0]) << "blue " << i;
  }
  // The ordering checks alone would accept a table of one flat grey; these limits require a real
  // range from dark to light.
  EXPECT_LT(at(0, 0, 0)[0], 30);
  EXPECT_GT(at(63, 63, 63)[0], 225);
}

TEST(BundleStickers, ThirtyTwoDistinctStickersWithTransparency) {
  std::vector<imaging::Image> stickers;
  for (int n = 0; n < 32; ++n) {
    imaging::Image sticker = load(kMessageBundle / (std::to_string(n) + ".png"));
    ASSERT_FALSE(sticker->isEmpty()) << n << ".png";
    EXPECT_EQ(sticker->pixelWidth(), 512);
    EXPECT_EQ(sticker->pixelHeight(), 512);
    // Stickers sit over a photo: clear around, solid in the middle of the shape.
    const double clear = transparentShare(*sticker);
    EXPECT_GT(clear, 0.2) << n << ".png";
    EXPECT_LT(clear, 0.95) << n << ".png";
    stickers.push_back(sticker);
  }
  // Whole pixel buffers are compared, 32 * 31 / 2 = 496 pairs, so this catches exact duplicates
  // but not stickers that merely look alike.
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < i; ++j) {
      EXPECT_NE(stickers[i]->pixels()->bytes, stickers[j]->pixels()->bytes) << i << ".png and " << j << ".png";
    }
  }
  EXPECT_FALSE(std::filesystem::exists(kMessageBundle / "32.png"));
}

TEST(BundleArtwork, LogosPlaceholderAndThumb) {
  imaging::Image placeholder = load(kWidgetBundle / "placeholder.png");
  EXPECT_EQ(placeholder->pixelWidth(), 612);
  EXPECT_TRUE(isOpaque(*placeholder));

  for (const char* logo : {"logoVelora.png", "logoTheme.png"}) {
    imaging::Image image = load(kWidgetBundle / logo);
    ASSERT_FALSE(image->isEmpty()) << logo;
    EXPECT_GE(image->pixelWidth(), 84) << logo << " too small for 42 points at 2x";
    EXPECT_GT(transparentShare(*image), 0.0) << logo;
  }

  imaging::Image thumb = load(kMessageBundle / "OrangeTumb.png");
  ASSERT_EQ(thumb->pixelWidth(), 60);
  EXPECT_EQ(thumb->pixels()->row(0)[3], 0) << "corner should be clear";
  // Row 30, then 30 pixels of 4 bytes: the middle of a picture 60 pixels wide. Strong red, less
  // green and least blue together make orange.
  const std::uint8_t* centre = thumb->pixels()->row(30) + 30 * 4;
  EXPECT_EQ(centre[3], 255);
  EXPECT_GT(centre[0], 200);
  EXPECT_GT(centre[0], centre[1]);
  EXPECT_GT(centre[1], centre[2]);
}

}  // namespace
