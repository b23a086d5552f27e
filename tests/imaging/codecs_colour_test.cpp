// Colour on decode: a picture with an embedded profile comes out in sRGB, at every size and
// through every decode path; one without is taken as sRGB and left as it is.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "codecs_fixtures.h"
#include "common/ColourProfiles.h"
#include "common/Installed.h"
#include "imaging/Codecs.h"

namespace {

using colour::referenceSRGB;
using fixtures::Bytes;
using Rgb = std::array<int, 3>;

// A 32 x 24 picture of one colour.
std::vector<std::uint8_t> flat(std::array<std::uint8_t, 4> samples, int bands) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 32 * 24; ++i) pixels.insert(pixels.end(), samples.begin(), samples.begin() + bands);
  return pixels;
}

void expectCentre(const imaging::Image& image, Rgb expected, int tolerance, const std::string& what) {
  const std::uint8_t* p = image->pixels()->row(image->pixelHeight() / 2) + image->pixelWidth() / 2 * 4;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[c], tolerance) << what << " channel " << c;
  EXPECT_EQ(p[3], 255) << what;
}

TEST(DecodeColour, TaggedPicturesComeOutInSRGB) {
  const std::array<std::uint8_t, 4> green = {100, 180, 60, 0};
  // ProPhoto's green of those numbers lies outside sRGB, where clipping is the transform's own
  // choice; a muted colour lies inside.
  const std::array<std::uint8_t, 4> muted = {120, 110, 90, 0};
  // Values a JPEG keeps within a few codes of a flat colour; away from any clipping.
  const std::array<std::uint8_t, 4> cmykSamples = {30, 120, 200, 10};
  struct Case {
    const char* name;
    Bytes icc;
    std::array<std::uint8_t, 4> samples;
    int bands;
  };
  const Case cases[] = {
      {"Adobe RGB", colour::adobeRgb(), green, 3},
      {"ProPhoto", colour::proPhoto(), muted, 3},
      {"Display P3", fixtures::builtInProfile("p3"), green, 3},
      {"CMYK", fixtures::builtInProfile("cmyk"), cmykSamples, 4},
  };
  for (const Case& c : cases) {
    const Rgb expected = referenceSRGB(c.icc, c.samples, c.bands);
    auto samples = flat(c.samples, c.bands);
    for (const char* format : {"jpg", "png"}) {
      if (c.bands == 4 && std::string(format) == "png") continue;  // PNG holds no CMYK
      const Bytes encoded = fixtures::vipsEncodeTagged(format, samples.data(), 32, 24, c.bands, c.icc);
      ASSERT_FALSE(encoded.empty()) << c.name << " " << format;
      for (int side : {0, 16}) {
        const std::string what = std::string(c.name) + " " + format + " fitted into " + std::to_string(side);
        auto decoded = imaging::decodeImageData(encoded, {.fitWidth = side, .fitHeight = side});
        ASSERT_TRUE(decoded.ok()) << what << ": " << decoded.error().message;
        expectCentre(*decoded, expected, 3, what);
      }
    }
  }
  // The figure a user sees: Adobe RGB's (100, 180, 60) is about (0, 181, 40) in sRGB, where the
  // numbers taken as they are would be far off in red.
  auto samples = flat(green, 3);
  auto adobe =
      imaging::decodeImageData(fixtures::vipsEncodeTagged("jpg", samples.data(), 32, 24, 3, colour::adobeRgb()));
  ASSERT_TRUE(adobe.ok());
  expectCentre(*adobe, {0, 181, 40}, 4, "Adobe RGB against the known figure");
}

TEST(DecodeColour, UntaggedPicturesKeepTheirNumbers) {
  const std::array<std::uint8_t, 4> green = {100, 180, 60, 0};
  auto samples = flat(green, 3);
  for (const char* format : {"jpg", "png"}) {
    auto decoded = imaging::decodeImageData(fixtures::vipsEncode(format, samples.data(), 32, 24, 3, false),
                                            {.fitWidth = 16, .fitHeight = 16});
    ASSERT_TRUE(decoded.ok()) << format;
    expectCentre(*decoded, {100, 180, 60}, 1, format);
  }
}

TEST(DecodeColour, TaggedHeicComesOutInSRGB) {
  const std::array<std::uint8_t, 4> green = {100, 180, 60, 0};
  auto samples = flat(green, 3);
  const Bytes icc = colour::adobeRgb();
  const Bytes heic = fixtures::vipsEncodeTagged("heif", samples.data(), 32, 24, 3, icc);
  VELORA_REQUIRE_INSTALLED(!heic.empty(), "a HEIC encoder for libvips (libheif's) to make the fixture");
  for (int side : {0, 16}) {
    auto decoded = imaging::decodeImageData(heic, {.fitWidth = side, .fitHeight = side});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    // HEIC's lossy YUV coding moves a flat colour by a few codes more than JPEG does.
    expectCentre(*decoded, referenceSRGB(icc, green, 3), 6, "HEIC fitted into " + std::to_string(side));
  }
}

}  // namespace
