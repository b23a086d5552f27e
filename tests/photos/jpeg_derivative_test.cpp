// Derivative decoding: the picture reduced to the requested size keeps what is where, each
// target pixel the mean of the source area it covers, at whole and at fractional ratios.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vips/vips8>

#include "photos/Decode.h"
#include "photos/JpegDerivative.h"
#include "photos/LibraryFixture.h"

namespace {

// A 64 x 48 JPEG at full quality: left half grey 40, right half grey 200, a red band over the
// top 12 rows of the right half. Flat areas survive JPEG almost exactly.
std::string writeHalves(const fixture::TempFolder& folder) {
  const std::string file = (folder / "halves.jpg").string();
  vips::VImage left = vips::VImage::black(32, 48, vips::VImage::option()->set("bands", 3)) + 40;
  vips::VImage right = vips::VImage::black(32, 48, vips::VImage::option()->set("bands", 3)) + 200;
  vips::VImage red =
      vips::VImage::black(32, 12, vips::VImage::option()->set("bands", 3)) + std::vector<double>{220, 20, 20};
  right = right.insert(red, 0, 0);
  vips::VImage picture = left.join(right, VIPS_DIRECTION_HORIZONTAL).cast(VIPS_FORMAT_UCHAR);
  picture = picture.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  picture.jpegsave(file.c_str(),
                   vips::VImage::option()->set("Q", 100)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
  return file;
}

TEST(JpegDerivative, ReductionKeepsEachAreasMeanInItsPlace) {
  fixture::TempFolder folder;
  const std::string file = writeHalves(folder);
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{32, 24}, Case{24, 18}, Case{17, 13}, Case{64, 48}}) {
    auto decoded = photos::decodeJpegDerivative(file, c.width, c.height);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const auto& pixels = *(*decoded)->pixels();
    ASSERT_EQ(pixels.width, c.width);
    ASSERT_EQ(pixels.height, c.height);
    auto expectPixel = [&](int x, int y, int r, int g, int b) {
      const std::uint8_t* p = pixels.row(y) + x * 4;
      EXPECT_NEAR(p[0], r, 4) << c.width << "x" << c.height << " at " << x << "," << y;
      EXPECT_NEAR(p[1], g, 4) << c.width << "x" << c.height << " at " << x << "," << y;
      EXPECT_NEAR(p[2], b, 4) << c.width << "x" << c.height << " at " << x << "," << y;
      EXPECT_EQ(p[3], 255);
    };
    // Away from the edges between areas, where a target pixel may mix two of them.
    const int leftEnd = c.width / 2 - 2, rightStart = c.width / 2 + 2, bandEnd = c.height / 4 - 2,
              bodyStart = c.height / 4 + 2;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < leftEnd; ++x) expectPixel(x, y, 40, 40, 40);
      for (int x = rightStart; x < c.width; ++x) {
        if (y < bandEnd) expectPixel(x, y, 220, 20, 20);
        if (y >= bodyStart) expectPixel(x, y, 200, 200, 200);
      }
    }
  }
}

TEST(JpegDerivative, ACutShortOrTooSmallPictureIsAnError) {
  fixture::TempFolder folder;
  const std::string file = writeHalves(folder);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = (folder / "cut.jpg").string();
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
  struct Case {
    const char* name;
    std::string file;
    int width, height;
  };
  for (const Case& c : {Case{"cut short, reduced", cut, 32, 24}, Case{"cut short, as it is", cut, 64, 48},
                        Case{"larger than the picture", file, 128, 96}, Case{"missing", file + ".gone", 32, 24}}) {
    auto decoded = photos::decodeJpegDerivative(c.file, c.width, c.height);
    EXPECT_FALSE(decoded.ok()) << c.name;
  }
}

}  // namespace
