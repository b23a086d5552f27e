// CIFilterLut: LUT images to cubes, looks applied to photos, the fallbacks and their log lines.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

#include "LUTFilter/CIFilterLut.h"
#include "LUTFilter/LutGeometry.h"
#include "LUTFilter/Publish.h"
#include "LUTFilter/mySigleFilterGPU.h"
#include "foundation/Data.h"
#include "foundation/Log.h"
#include "foundation/Runtime.h"
#include "imaging/CIFilter.h"
#include "lut/lut_fixtures.h"

namespace {

using foundation::LogChannel;

// Runs the shared CIFilterLut on LUT images written as PNG files into a temporary main bundle, and
// checks the cubes, the filtered photos and the captured log lines. A test first adds its files,
// then asks for a cube with metodoColorCubeFromLUT or filters a photo with metodoFiltroSemplice.
// Where log lines matter, a LogCapture must exist before the call it observes. CubeFill goes below
// the filter and compares lutfilter::fillCube with a plain pixel walk, and the last test reaches
// the same filter through the runtime by name.
std::vector<float> cubeOf(const std::shared_ptr<imaging::CIFilter>& filter) {
  const auto data = filter->valueForKey("inputCubeData").as<foundation::Data>();
  if (!data) return {};
  const auto* floats = static_cast<const float*>(data->bytes());
  return std::vector<float>(floats, floats + data->length() / sizeof(float));
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own bundle
// and must add the files it names. The filter is the process-wide shared instance, so whatever
// state it holds lives on between tests.
class LUTFilterTest : public ::testing::Test {
 protected:
  lutfix::TempBundle bundle;
  const std::shared_ptr<CIFilterLut>& lut = CIFilterLut::shared();
};

TEST_F(LUTFilterTest, TileLayoutsGiveTheSameCube) {
  // Eight tiles across make a 512 x 512 image and 64 across a 4096 x 64 strip. The same colours
  // lie in different places, yet the cubes must be equal.
  bundle.addLut("film3.png", lutfix::makeLut(8, lutfix::warmLook));
  bundle.addLut("film4.png", lutfix::makeLut(64, lutfix::warmLook));
  const auto square = lut->metodoColorCubeFromLUT("film3.png");
  const auto strip = lut->metodoColorCubeFromLUT("film4.png");
  ASSERT_TRUE(square && strip);
  const foundation::Value dimension = square->valueForKey("inputCubeDimension");
  ASSERT_TRUE(dimension.asInteger());
  EXPECT_EQ(*dimension.asInteger(), 64);
  const std::vector<float> cube = cubeOf(square);
  // 64 * 64 * 64 entries of four 4-byte floats are 4194304 bytes.
  ASSERT_EQ(cube.size() * sizeof(float), 4194304u);
  EXPECT_EQ(cube, cubeOf(strip));
  // Entry (red x, green y, blue t) is the tile pixel divided by 255, alpha 1.
  for (const auto& [x, y, t] : std::vector<std::array<int, 3>>{{0, 0, 0}, {63, 0, 0}, {5, 40, 9}, {63, 63, 63}}) {
    const lutfix::Rgba expected = lutfix::warmLook(x, y, t);
    // Red runs fastest and blue slowest. For (5, 40, 9) the entry is 9 * 4096 + 40 * 64 + 5 =
    // 39429, and its floats start at 157716.
    const float* entry = cube.data() + 4 * (t * 4096 + y * 64 + x);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(entry[c], expected[c] / 255.0f) << x << "," << y << "," << t;
    EXPECT_FLOAT_EQ(entry[3], 1.0f);
  }
}

// The cube walked as the LUT's pixels lie in memory, one value at a time.
std::vector<float> cubeByPixelWalk(const lutfilter::LutGeometry& geometry, const std::vector<std::uint8_t>& bytes) {
  std::vector<float> cube(lutfilter::kCubeEntries * 4);
  const std::size_t across = geometry.width / 64, down = geometry.height / 64;
  std::size_t p = 0;
  // The nesting follows the raster: a whole pixel row crosses all tiles of a tile row before y
  // advances. p just counts upward, so reordering the loops would pair pixels with the wrong
  // entries.
  for (std::size_t tileRow = 0; tileRow < down; ++tileRow) {
    for (std::size_t y = 0; y < 64; ++y) {
      for (std::size_t tileColumn = 0; tileColumn < across; ++tileColumn) {
        for (std::size_t x = 0; x < 64; ++x, p += 4) {
          // The tile's number is the blue index. In a 512 x 512 image, pixel (70, 130) lies in
          // tile 2 * 8 + 1 = 17 at x = 6, y = 2, which is entry 17 * 4096 + 2 * 64 + 6 = 69766.
          float* entry = cube.data() + 4 * ((tileRow * across + tileColumn) * 4096 + y * 64 + x);
          // The bytes of a pixel are alpha, blue, green, red, while an entry is red first; c = 0
          // therefore reads p + 3 and c = 3 reads the alpha at p.
          for (std::size_t c = 0; c < 4; ++c) entry[c] = static_cast<float>(bytes[p + 3 - c]) / 255.0f;
        }
      }
    }
  }
  return cube;
}

TEST(CubeFill, EveryLayoutGivesEachByteDividedBy255) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255);
  // Each layout holds 64 tiles, arranged 8 x 8, 64 x 1, 1 x 64 and 16 x 4.
  for (const lutfilter::LutGeometry geometry : {lutfilter::LutGeometry{512, 512}, lutfilter::LutGeometry{4096, 64},
                                                lutfilter::LutGeometry{64, 4096}, lutfilter::LutGeometry{1024, 256}}) {
    std::vector<std::uint8_t> bytes(geometry.width * geometry.height * 4);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    // Every byte value in every channel.
    for (std::size_t i = 0; i < 256 * 4; ++i) bytes[i] = static_cast<std::uint8_t>(i / 4);
    const std::vector<float> expected = cubeByPixelWalk(geometry, bytes);
    for (auto path : {imaging::ColorCubePath::portable, imaging::ColorCubePath::sse41, imaging::ColorCubePath::avx2}) {
      if (!imaging::ColorCubeKernel::supported(path)) continue;
      std::vector<float> cube(lutfilter::kCubeEntries * 4);
      lutfilter::fillCube(geometry, bytes.data(), cube.data(), path);
      // The comparison is exact, so a form must give the same float as a division by 255; a
      // product with a rounded 1 / 255 may differ in the last bit. EXPECT_TRUE keeps a failure
      // from printing parts of two cubes of a million floats.
      EXPECT_TRUE(cube == expected) << geometry.width << " x " << geometry.height << ", path "
                                    << static_cast<int>(path);
    }
  }
}

TEST_F(LUTFilterTest, IdentityLookLeavesPhotosUnchangedWithinRounding) {
  bundle.addLut("film0.png", lutfix::makeLut(8, lutfix::identityLook));
  for (bool withAlpha : {false, true}) {
    const imaging::Image photo = lutfix::makePhoto(97, 61, withAlpha);
    const imaging::Image result = lut->metodoFiltroSemplice("film0.png", photo);
    ASSERT_FALSE(result->isEmpty());
    EXPECT_EQ(result->scale(), 1.0);
    // One code value is allowed because colours pass through un-premultiplying, the cube and
    // premultiplying again; alpha gets no such allowance below.
    EXPECT_LE(lutfix::maxDifference(result, photo), 1) << (withAlpha ? "with alpha" : "opaque");
    // Alpha is kept exactly.
    for (std::size_t i = 3; i < photo->pixels()->bytes.size(); i += 4) {
      ASSERT_EQ(result->pixels()->bytes[i], photo->pixels()->bytes[i]);
    }
  }
}

TEST_F(LUTFilterTest, SuccessfulCallLogsItsFourLines) {
  bundle.addLut("film3.png", lutfix::makeLut(8, lutfix::warmLook));
  foundation::LogCapture capture;
  const imaging::Image result = lut->metodoFiltroSemplice("film3.png", lutfix::makePhoto(40, 30, false));
  EXPECT_EQ(result->pixelWidth(), 40);
  EXPECT_EQ(result->pixelHeight(), 30);
  // Comparing the whole list fixes the order of the lines and also rules out extra ones.
  EXPECT_EQ(capture.consoleLines(),
            (std::vector<std::string>{"PRE Resize IMG", "ORIGINAL SIZE: (40.0, 30.0)", "lut filtername film3.png",
                                      "Autorelease - right process IMG"}));
  EXPECT_TRUE(capture.systemLines().empty());
}

TEST_F(LUTFilterTest, WrongSizedLutsGiveNoFilterAndLogTheRequestedName) {
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{512, 448}, Case{500, 500}, Case{64, 64}}) {
    // A bundle for this round takes over as the main bundle, so each size can use the same file
    // name without meeting the file of the round before.
    lutfix::TempBundle local;
    local.addLut("film30.png", lutfix::makeImage(c.width, c.height, [](int, int) {
                   return lutfix::Rgba{9, 9, 9, 255};
                 }));
    foundation::LogCapture capture;
    EXPECT_FALSE(lut->metodoColorCubeFromLUT("film30.png")) << c.width << " x " << c.height;
    EXPECT_EQ(capture.systemLines(), (std::vector<std::string>{"Invalid colorLUT film30.png"}));
    // Cleared so that the next check sees only the lines of the second call.
    capture.clear();
    EXPECT_TRUE(lut->metodoFiltroSemplice("film30.png", lutfix::makePhoto(8, 8, false))->isEmpty());
    EXPECT_FALSE(capture.contains(LogChannel::console, "Autorelease - right process IMG"));
  }
}

TEST_F(LUTFilterTest, UnknownOrUndecodableNamesUseTheFallbackLook) {
  // film2.png is the look used when the requested one cannot be loaded, so it has to be in the
  // bundle here.
  bundle.addLut("film2.png", lutfix::makeLut(8, lutfix::warmLook));
  bundle.addFile("film5.png", "not a png at all");
  const imaging::Image photo = lutfix::makePhoto(33, 17, true);
  const imaging::Image expected = lut->metodoFiltroSemplice("film2.png", photo);
  ASSERT_FALSE(expected->isEmpty());
  // Without this, a look that changed nothing would let an unfiltered photo pass the comparisons
  // below.
  ASSERT_GT(lutfix::maxDifference(expected, photo), 20) << "the look must visibly change the photo";
  for (const std::string name : {"film99.png", "film5.png", "../film2.png"}) {
    foundation::LogCapture capture;
    const imaging::Image result = lut->metodoFiltroSemplice(name, photo);
    EXPECT_EQ(lutfix::maxDifference(result, expected), 0) << name;
    // Matching pixels show which look was applied; this line shows that it came by way of the
    // fallback.
    EXPECT_TRUE(capture.contains(LogChannel::console, "filtername nill")) << name;
  }
}

// The bundle has no film2.png, so the fallback fails as well. The cube call then returns null,
// while the photo call returns a non-null image that is empty, which callers may query directly.
TEST_F(LUTFilterTest, MissingFallbackGivesTheEmptyImage) {
  foundation::LogCapture capture;
  EXPECT_FALSE(lut->metodoColorCubeFromLUT("film99.png"));
  const imaging::Image result = lut->metodoFiltroSemplice("film99.png", lutfix::makePhoto(8, 8, false));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->isEmpty());
  EXPECT_TRUE(capture.contains(LogChannel::console, "filtername nill"));
  EXPECT_TRUE(capture.contains(LogChannel::system, "Invalid colorLUT film99.png"));
}

TEST_F(LUTFilterTest, EmptyPhotoGivesTheEmptyImageAfterTheFirstThreeLines) {
  bundle.addLut("film3.png", lutfix::makeLut(8, lutfix::warmLook));
  // An empty image object and a null image are treated alike: both log a size of 0.0 by 0.0 and
  // give back a non-null empty image. The closing "Autorelease" line is absent because nothing was
  // processed.
  for (const imaging::Image& photo : {imaging::UIImage::empty(), imaging::Image()}) {
    foundation::LogCapture capture;
    const imaging::Image result = lut->metodoFiltroSemplice("film3.png", photo);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());
    EXPECT_EQ(capture.consoleLines(),
              (std::vector<std::string>{"PRE Resize IMG", "ORIGINAL SIZE: (0.0, 0.0)", "lut filtername film3.png"}));
  }
}

TEST_F(LUTFilterTest, PixelDataIsAlphaBlueGreenRedTopRowFirst) {
  const imaging::Image image = lutfix::makeImage(2, 2, [](int x, int y) {
    return lutfix::Rgba{static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(20 + y), 30, 255};
  });
  // The second pixel, x = 1 and y = 0, is red 11, green 20, blue 30, opaque, and so appears as
  // 255, 30, 20, 11.
  EXPECT_EQ(lut->metodoPixelDataFromImage(image),
            (std::vector<std::uint8_t>{255, 30, 20, 10, 255, 30, 20, 11, 255, 30, 21, 10, 255, 30, 21, 11}));
  EXPECT_TRUE(lut->metodoPixelDataFromImage(imaging::UIImage::empty()).empty());

  // Translucent pixels as the image holds them (premultiplied), as drawn onto a clear buffer;
  // wide enough for whole groups of pixels and a remainder in each row.
  const imaging::Image translucent = lutfix::makePhoto(11, 3, true);
  const imaging::PixelBytes& rgba = translucent->pixels()->bytes;
  std::vector<std::uint8_t> expected(rgba.size());
  // i - i % 4 is the first byte of the pixel, and 3 - i % 4 mirrors the position inside it: output
  // byte 5 takes input byte 4 + 3 - 1 = 6.
  for (std::size_t i = 0; i < rgba.size(); ++i) expected[i] = rgba[i - i % 4 + 3 - i % 4];
  EXPECT_EQ(lut->metodoPixelDataFromImage(translucent), expected);
}

TEST_F(LUTFilterTest, ConcurrentCallsShareTheContextAndAgree) {
  bundle.addLut("film3.png", lutfix::makeLut(8, lutfix::warmLook));
  const imaging::Image photo = lutfix::makePhoto(120, 90, true);
  const imaging::Image expected = lut->metodoFiltroSemplice("film3.png", photo);
  // Sized before any thread starts, so each thread writes its own element and the vector never
  // reallocates; no lock is needed.
  std::vector<imaging::Image> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // i is captured by value because the loop goes on changing it while threads run.
    threads.emplace_back([&, i] { results[i] = lut->metodoFiltroSemplice("film3.png", photo); });
  }
  // All threads must be joined before the results are read.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(lutfix::maxDifference(result, expected), 0);
}

TEST_F(LUTFilterTest, PublishedToTheRuntime) {
  bundle.addLut("film3.png", lutfix::makeLut(8, lutfix::warmLook));
  // Publishing comes before the lookups below, which find the classes by their names.
  publishLUTFilterToRuntime();
  foundation::Runtime& runtime = foundation::Runtime::shared();
  EXPECT_EQ(runtime.callClass("CIFilterLut", "shared").as<CIFilterLut>(), CIFilterLut::shared());
  EXPECT_TRUE(runtime.callClass("CIFilterLut", "init").as<CIFilterLut>());
  EXPECT_EQ(runtime.callClass("mySigleFilterGPU", "shared").as<mySigleFilterGPU>(), mySigleFilterGPU::shared());

  const imaging::Image photo = lutfix::makePhoto(16, 16, false);
  // The name and the image travel as Values in the selector's order, and the result must match a
  // direct call pixel for pixel.
  const foundation::Value filtered = runtime.send("CIFilterLut", "metodoFiltroSempliceWithFilterName:imageToFilter:",
                                                  {foundation::Value("film3.png"), imaging::toValue(photo)});
  const imaging::Image image = imaging::imageFromValue(filtered);
  ASSERT_TRUE(image);
  EXPECT_EQ(lutfix::maxDifference(image, lut->metodoFiltroSemplice("film3.png", photo)), 0);
  // A number in place of the filter name comes back as an error value.
  EXPECT_TRUE(runtime
                  .send("CIFilterLut", "metodoFiltroSempliceWithFilterName:imageToFilter:",
                        {foundation::Value(3), imaging::toValue(photo)})
                  .isError());
}

}  // namespace
