// The colour-cube kernel against the float reference, in every instruction-set form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "imaging/ColorCubeKernel.h"
#include "lut/lut_fixtures.h"

namespace {

using imaging::ColorCubeKernel;
using imaging::ColorCubePath;
using lutfix::Rgba;

// Maps pixels through ColorCubeKernel and compares the bytes with lutfix::referenceMap and between
// instruction-set paths. Cubes and pixels come from seeded generators, so a failing pixel index
// can be reproduced. make turns a float cube into the kernel's fixed-point table, which one test
// reads directly, and apply then maps RGBA pixels through that table. The loops over paths run
// just the forms the kernel reports as supported.
std::vector<float> randomCube(int n, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> cube(static_cast<std::size_t>(n) * n * n * 4);
  for (float& v : cube) v = unit(random);
  return cube;
}

// Every kind of pixel: opaque, fully transparent, translucent, and colours above their alpha
// (not validly premultiplied, taken as full).
std::vector<std::uint8_t> testPixels(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> pixels(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = pixels.data() + 4 * i;
    // Pixels cycle through seven kinds: 0 to 2 are opaque, 3 is fully transparent, and 4 to 6 draw
    // a random alpha.
    const int kind = static_cast<int>(i % 7);
    const int a = kind < 3 ? 255 : kind == 3 ? 0 : byte(random);
    for (int c = 0; c < 3; ++c) {
      const int v = byte(random);
      // Adding 127 before the division rounds to nearest: v = 200 with a = 128 gives 25727 / 255 =
      // 100. Kind 6 skips the multiplication, so its colours may exceed alpha.
      p[c] = static_cast<std::uint8_t>(kind == 6 ? v : (v * a + 127) / 255);
    }
    p[3] = static_cast<std::uint8_t>(a);
  }
  // The grid corners and extremes.
  const Rgba fixed[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 255, 255}, {1, 2, 3, 4}};
  // These overwrite the first random pixels; the check on count keeps a short buffer from being
  // overrun.
  for (std::size_t i = 0; i < std::size(fixed) && i < count; ++i)
    std::memcpy(pixels.data() + 4 * i, fixed[i].data(), 4);
  return pixels;
}

// A path the kernel does not support is left out instead of failing, so a run proves nothing about
// the forms it skipped.
std::vector<ColorCubePath> availablePaths() {
  std::vector<ColorCubePath> paths;
  for (ColorCubePath path : {ColorCubePath::portable, ColorCubePath::sse41, ColorCubePath::avx2}) {
    if (ColorCubeKernel::supported(path)) paths.push_back(path);
  }
  return paths;
}

TEST(ColorCubeKernel, EveryFormStaysWithinOneCodeValueOfTheReference) {
  for (int n : {2, 17, 64}) {
    const std::vector<float> cube = randomCube(n, static_cast<std::uint32_t>(n));
    const auto kernel = ColorCubeKernel::make(cube.data(), n);
    ASSERT_TRUE(kernel);
    const std::size_t count = 20001;  // odd: the two-pixel loop's tail runs too
    const std::vector<std::uint8_t> in = testPixels(count, 99);
    for (ColorCubePath path : availablePaths()) {
      std::vector<std::uint8_t> out(in.size());
      kernel->apply(in.data(), out.data(), count, path);
      int worst = 0;
      for (std::size_t i = 0; i < count; ++i) {
        Rgba pixel;
        std::memcpy(pixel.data(), in.data() + 4 * i, 4);
        const Rgba expected = lutfix::referenceMap(cube, n, pixel);
        // The braces widen the bytes to int before subtracting, so a difference may be negative.
        // Alpha is in this maximum too, but the next check holds it to exact equality.
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int{out[4 * i + c]} - int{expected[c]}));
        ASSERT_EQ(out[4 * i + 3], pixel[3]) << "alpha kept, pixel " << i;
      }
      EXPECT_LE(worst, 1) << "dimension " << n << ", path " << static_cast<int>(path);
    }
  }
}

// The portable result, written to a separate buffer, is the yardstick. The loop includes the
// portable path again, this time in place, so writing over the input is checked for that form as
// well.
TEST(ColorCubeKernel, FormsAgreeByteForByteAndInPlace) {
  const std::vector<float> cube = randomCube(64, 3);
  const auto kernel = ColorCubeKernel::make(cube.data(), 64);
  const std::size_t count = 4097;
  const std::vector<std::uint8_t> in = testPixels(count, 5);
  std::vector<std::uint8_t> portable(in.size());
  kernel->apply(in.data(), portable.data(), count, ColorCubePath::portable);
  for (ColorCubePath path : availablePaths()) {
    // A fresh copy for each path, because apply overwrites its input here.
    std::vector<std::uint8_t> inPlace = in;
    kernel->apply(inPlace.data(), inPlace.data(), count, path);
    EXPECT_EQ(inPlace, portable) << "path " << static_cast<int>(path);
  }
}

TEST(ColorCubeKernel, TableHoldsEachEntryClampedInFixedPoint) {
  // Each table value is round(v * 255 * 128) of the cube value v clamped to 0..1, NaN as 0,
  // whichever form fills the table. Dimension 3: 108 floats, six groups of sixteen, one of
  // eight and four left; dimension 5: 500 floats, whole groups and four left. The edge values
  // at the start and again at the end, random ones between.
  const float inf = std::numeric_limits<float>::infinity();
  // The two quotients by 32640 aim at the halves between table values, where rounding rules
  // differ: lrint in the default mode takes an exact 0.5 to 0 and 1.5 to 2. The neighbours of 1.0
  // probe the upper clamp.
  const float edges[] = {0.0f,
                         -0.0f,
                         1.0f,
                         std::nextafter(1.0f, 0.0f),
                         std::nextafter(1.0f, 2.0f),
                         -1e-7f,
                         -1e-3f,
                         std::numeric_limits<float>::denorm_min(),
                         0.5f / 32640.0f,
                         1.5f / 32640.0f,
                         0.25f,
                         1e30f,
                         -1e30f,
                         -inf,
                         inf,
                         2.0f,
                         -1.0f,
                         -std::nanf(""),
                         std::nanf("")};
  std::mt19937 random(4);
  std::uniform_real_distribution<float> wide(-0.5f, 1.5f);
  for (int n : {3, 5}) {
    std::vector<float> cube(static_cast<std::size_t>(n * n * n * 4));
    for (float& v : cube) v = wide(random);
    std::copy(std::begin(edges), std::end(edges), cube.begin());
    // The 19 edge values reach back over the four leftover floats into the vector groups before
    // them, so the tail code meets them too.
    std::copy(std::begin(edges), std::end(edges), cube.end() - std::size(edges));
    for (ColorCubePath path : availablePaths()) {
      const auto kernel = ColorCubeKernel::make(cube.data(), n, path);
      ASSERT_TRUE(kernel);
      for (std::size_t i = 0; i < cube.size(); ++i) {
        const float v = cube[i];
        // NaN is handled first because std::clamp would return it unchanged. Full scale, 1.0,
        // becomes 32640, which still fits in an int16_t.
        const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
        EXPECT_EQ(kernel->table()[i], static_cast<std::int16_t>(std::lrint(clamped * 32640.0f)))
            << "value " << v << " at " << i << ", dimension " << n << ", path " << static_cast<int>(path);
      }
    }
  }
}

TEST(ColorCubeKernel, ClampsEntriesAndRefusesBadDimensions) {
  // Entries outside 0..1 (and NaN) are clamped: a cube of 2.0 maps everything to full colour.
  std::vector<float> bright(2 * 2 * 2 * 4, 2.0f);
  // Float 0 is the red of the black corner, the entry that the black input pixel lands on exactly.
  // Only its red drops to 0; green and blue stay at 2.0 and clamp to 255.
  bright[0] = std::nanf("");
  const auto kernel = ColorCubeKernel::make(bright.data(), 2);
  const std::uint8_t in[8] = {255, 255, 255, 255, 0, 0, 0, 255};
  std::uint8_t out[8];
  kernel->apply(in, out, 2);
  EXPECT_EQ((std::vector<std::uint8_t>(out, out + 4)), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ((std::vector<std::uint8_t>(out + 4, out + 8)), (std::vector<std::uint8_t>{0, 255, 255, 255}))
      << "the NaN entry counts as 0";

  // Dimensions 2 and 64 are accepted above, so 1 and 65 lie just outside the range. The vector
  // holds 32 floats, far fewer than 65 a side would need, so the dimension must be refused before
  // the data is read.
  EXPECT_FALSE(ColorCubeKernel::make(bright.data(), 1));
  EXPECT_FALSE(ColorCubeKernel::make(bright.data(), 65));
  EXPECT_FALSE(ColorCubeKernel::make(nullptr, 2));
}

}  // namespace
