// The looks tool's formats: .cube text and HaldCLUT images against the tile form, and the
// clear answers to bad input.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "CubeFile.h"
#include "HaldImage.h"
#include "LookApply.h"
#include "LutImage.h"
#include "lut/lut_fixtures.h"

namespace {

// Converts looks between tile images, .cube text and Hald images, and checks that the colours
// survive and that bad input yields an exact message. cubeText writes an identity table with red
// running fastest; its size must be at least 2, and rows can cut the table short or, when
// negative, ask for all of it. Parsed text passes through cubeOverUnitDomain to reach the 64 grid
// before lutImageFromCube makes tiles of it. The memory check runs in a child process, since it
// lowers that process's own address-space limit.
std::string cubeText(int size, const std::string& header, int rows = -1) {
  std::string text = header + "LUT_3D_SIZE " + std::to_string(size) + "\n";
  const int total = rows < 0 ? size * size * size : rows;
  for (int i = 0; i < total; ++i) {
    // Splits the row number into base-size digits: at size 2, row 6 gives r = 0, g = 1, b = 1.
    const int r = i % size, g = (i / size) % size, b = i / (size * size);
    // Dividing by size - 1 puts the last index exactly at 1.0; at size 33 the step is 1 / 32.
    const double step = 1.0 / (size - 1);
    text += std::to_string(r * step) + " " + std::to_string(g * step) + " " + std::to_string(b * step) + "\n";
  }
  return text;
}

TEST(LutFormats, CubeAndHaldRoundTripsGiveTheTileFormBack) {
  for (int across : {8, 64}) {
    const imaging::Image tiles = lutfix::makeLut(across, lutfix::warmLook);
    const lut::Cube cube = lut::cubeFromLutImage(tiles);

    // The text must carry enough decimals for every colour to round back to its original byte,
    // since the comparison below allows no difference.
    auto parsed = lut::parseCubeFile(lut::formatCubeFile(cube, "warm"));
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->title, "warm");
    const imaging::Image fromCube = lut::lutImageFromCube(lut::cubeOverUnitDomain(*parsed, 64), across);
    EXPECT_EQ(fromCube->pixels()->bytes, tiles->pixels()->bytes) << across << " tiles across, via .cube";

    // With no level given the image is 512 x 512, which has 262144 pixels, one for each entry of a
    // 64-a-side cube.
    const imaging::Image hald = lut::haldImageFromCube(cube);
    EXPECT_EQ(hald->pixelWidth(), 512);
    EXPECT_EQ(hald->pixelHeight(), 512);
    auto fromHald = lut::cubeFromHaldImage(hald);
    ASSERT_TRUE(fromHald) << fromHald.error().message;
    EXPECT_EQ(lut::lutImageFromCube(*fromHald, across)->pixels()->bytes, tiles->pixels()->bytes)
        << across << " via Hald";
  }
}

TEST(LutFormats, TheLargestFiniteValuesAreWrittenWholeAndReadBack) {
  lut::Cube cube = lut::Cube::ofSize(2);
  // Signs alternate, so the sign and the full magnitude are both tested. Such a value has 39
  // digits before the point when written without an exponent, and it must read back as the
  // identical float.
  for (std::size_t i = 0; i < cube.rgb.size(); ++i)
    cube.rgb[i] = (i % 2 ? -1.0f : 1.0f) * std::numeric_limits<float>::max();
  auto parsed = lut::parseCubeFile(lut::formatCubeFile(cube, "far"));
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->cube.rgb, cube.rgb);
}

TEST(LutFormats, CubeFilesOfOtherSizesAndDomainsAreResampledToTheLookGrid) {
  // Size 2 identity with comments, a title and a blank line: the identity at 64 as well.
  auto small = lut::parseCubeFile(cubeText(2, "# made by hand\nTITLE \"tiny\"\n\n"));
  ASSERT_TRUE(small) << small.error().message;
  const imaging::Image identity = lut::lutImageFromCube(lut::cubeOverUnitDomain(*small, 64));
  EXPECT_LE(lutfix::maxDifference(identity, lutfix::makeLut(8, lutfix::identityLook)), 0);

  // Over DOMAIN 0..2 the same table maps an input v of the unit domain to v / 2.
  auto wide = lut::parseCubeFile(cubeText(2, "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n"));
  ASSERT_TRUE(wide) << wide.error().message;
  const lut::Cube halved = lut::cubeOverUnitDomain(*wide, 64);
  // Index 63 is input 1.0, halfway through the domain 0..2, hence 0.5. Index 21 is 21 / 63, a
  // third, and gives a sixth.
  EXPECT_NEAR(halved.entry(63, 63, 63)[0], 0.5f, 1e-5);
  EXPECT_NEAR(halved.entry(21, 0, 0)[0], 21.0f / 63 / 2, 1e-5);
  EXPECT_NEAR(halved.entry(0, 0, 0)[2], 0.0f, 1e-6);

  // Size 33, a common size, is resampled trilinearly: the identity stays the identity.
  auto mid = lut::parseCubeFile(cubeText(33, ""));
  ASSERT_TRUE(mid);
  // One code value of rounding is allowed here, while the size 2 table above has to match exactly.
  EXPECT_LE(lutfix::maxDifference(lut::lutImageFromCube(lut::cubeOverUnitDomain(*mid, 64)),
                                  lutfix::makeLut(8, lutfix::identityLook)),
            1);
}

TEST(LutFormats, CubeSyntaxErrorsNameTheLineAndWhatWasExpected) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"0 0 0\n", "line 1: expected LUT_3D_SIZE before the table rows"},
      {"LUT_3D_SIZE 2\n0 0 0\n1 0 x\n", "line 3: expected a number, found 'x'"},
      {"LUT_3D_SIZE 2\n0 0 0\nnan 0 0\n", "line 3: expected a number, found 'nan', which is not a number"},
      {"LUT_3D_SIZE 2\nNaN 0 0\n", "line 2: expected a number, found 'NaN', which is not a number"},
      {"LUT_3D_SIZE 2\n0 -inf 0\n", "line 2: expected a finite number, found '-inf'"},
      {"LUT_3D_SIZE 2\n0 0\n", "line 2: expected three numbers (red green blue), found 2 items"},
      {"TITLE \"x\"\nLUT_3D_SIZE 1\n", "line 2: expected a LUT_3D_SIZE of 2 to 256, found 1"},
      {"LUT_3D_SIZE 257\n", "line 1: expected a LUT_3D_SIZE of 2 to 256, found 257"},
      {"LUT_3D_SIZE two\n", "line 1: expected LUT_3D_SIZE followed by one whole number"},
      {"LUT_1D_SIZE 16\n", "line 1: expected a 3D LUT; 1D LUTs (LUT_1D_SIZE) are not supported"},
      {"FOO 1\n",
       "line 1: expected a keyword (TITLE, LUT_3D_SIZE, DOMAIN_MIN, DOMAIN_MAX) or a table row, found 'FOO'"},
      {"LUT_3D_SIZE 2\nDOMAIN_MIN 0 0\n", "line 2: expected DOMAIN_MIN followed by three numbers"},
      {cubeText(2, "", 7), "line 9: expected 8 table rows, found 7"},
      {cubeText(2, "", 8) + "TITLE \"late\"\n", "line 10: expected a table row of three numbers, found 'TITLE'"},
      {cubeText(2, "", 8) + "0 0 0\n", "line 10: expected the end of the file after 8 table rows"},
      // 256 is a valid size; the file simply lacks its rows.
      {"LUT_3D_SIZE 256\n", "line 2: expected 16777216 table rows, found 0"},
      {"", "line 1: expected LUT_3D_SIZE, found none in the file"},
  };
  for (const Case& c : cases) {
    // The whole message is compared, so any change of wording in the parser has to be made here as
    // well.
    auto parsed = lut::parseCubeFile(c.text);
    ASSERT_FALSE(parsed) << c.message;
    EXPECT_EQ(parsed.error().message, c.message);
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with macros, Clang through __has_feature. That test sits in a
// nested #if because a compiler without __has_feature could not parse the call in a shared
// condition.
#define SANITIZER_RESERVES_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZER_RESERVES_ADDRESS_SPACE 1
#endif
#endif

// Parses a 22-byte cube declaring the largest size in this process with its address space
// ending 64 MB above what it uses; exits 0 when the missing rows are reported, 2 when memory
// ran out first.
[[noreturn]] void parseShortLargeCubeWithLittleMemory() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // The first field of statm is the program's total size in pages. A failed read leaves pages at
    // 0, which ends in exit code 3 below.
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  // Measured at run time, so the headroom is the same 64 MB however large the test program already
  // is.
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
  const rlimit bound{limit, limit};
  // Code 3 means the limit could not be set up, so a broken setup is not mistaken for a parser
  // result. _Exit ends the child at once, without running exit handlers.
  if (pages == 0 || setrlimit(RLIMIT_AS, &bound) != 0) std::_Exit(3);
  try {
    // The declared table would take 16777216 * 3 * 4 bytes, about 201 MB. Reserving it up front
    // would exceed the headroom and throw bad_alloc; reading row by row reaches the end of the
    // text and reports one row found.
    auto parsed = lut::parseCubeFile("LUT_3D_SIZE 256\n0 0 0\n");
    std::_Exit(!parsed && parsed.error().message == "line 3: expected 16777216 table rows, found 1" ? 0 : 1);
  } catch (const std::bad_alloc&) {
    std::_Exit(2);
  }
}

// A few bytes that declare the largest size must not cost the table of that size (201 MB).
TEST(LutFormats, AShortCubeDeclaringALargeSizeCostsOnlyItsLength) {
#ifdef SANITIZER_RESERVES_ADDRESS_SPACE
  GTEST_SKIP() << "the sanitizers reserve terabytes of address space; no limit on it can be set";
#endif
  // In this style the child runs the test program anew instead of continuing from a fork of a
  // possibly threaded process. The lowered limit applies to the child alone, so later tests keep
  // their memory.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(parseShortLargeCubeWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}

TEST(LutFormats, ImagesThatAreNotLutsOrHaldsSayWhy) {
  const auto grey = [](int, int) { return lutfix::Rgba{90, 90, 90, 255}; };
  struct Case {
    int width, height;
    std::string lutMessage;
  };
  // The first size fails on the tile grid itself; the second fits the grid but makes 8 * 7 = 56
  // tiles.
  const Case cases[] = {
      {500, 500, "500 x 500 is not made of 64 x 64 tiles: both sides must be multiples of 64"},
      {512, 448, "512 x 448 holds 56 tiles of 64 x 64; a LUT image holds exactly 64"},
  };
  for (const Case& c : cases) {
    auto tiles = lut::lutTilesAcross(lutfix::makeImage(c.width, c.height, grey));
    ASSERT_FALSE(tiles);
    EXPECT_EQ(tiles.error().message, c.lutMessage);
  }
  EXPECT_FALSE(lut::lutTilesAcross(imaging::UIImage::empty()));

  auto notSquare = lut::cubeFromHaldImage(lutfix::makeImage(512, 256, grey));
  ASSERT_FALSE(notSquare);
  EXPECT_EQ(notSquare.error().message, "a Hald image is square; this one is 512 x 256");
  // Square is not enough: the side must be the cube of the level. 500 lies between 7 * 7 * 7 = 343
  // and 8 * 8 * 8 = 512.
  EXPECT_FALSE(lut::cubeFromHaldImage(lutfix::makeImage(500, 500, grey)));
  // Level 4: 64 x 64 pixels, a cube of 16 a side.
  auto level4 = lut::cubeFromHaldImage(
      lut::haldImageFromCube(lut::cubeFromLutImage(lutfix::makeLut(8, lutfix::identityLook)), 4));
  ASSERT_TRUE(level4);
  // At level 4 the side of the cube is 4 * 4 = 16, and its 4096 entries fill the 64 x 64 pixels
  // exactly.
  EXPECT_EQ(level4->size, 16);
}

TEST(LutFormats, ApplyingALookMatchesTheWidgetPathAndRefusesEmptyPhotos) {
  const imaging::Image identity = lutfix::makeLut(8, lutfix::identityLook);
  const imaging::Image photo = lutfix::makePhoto(50, 40, true);
  auto result = lut::applyLook(identity, photo);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_LE(lutfix::maxDifference(*result, photo), 1);
  EXPECT_FALSE(lut::applyLook(identity, imaging::UIImage::empty()));
  // A 64 x 64 image is a single tile, so it is refused as a look even though the photo is valid.
  EXPECT_FALSE(lut::applyLook(lutfix::makeImage(64, 64, [](int, int) { return lutfix::Rgba{}; }), photo));
}

}  // namespace
