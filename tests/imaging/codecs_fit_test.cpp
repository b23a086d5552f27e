// Fitting on decode: every path reduces to the fitted size by area average, keeps the picture
// upright, never enlarges; headers are read without decoding; only the formats read here are
// decoded, and data cut short is refused rather than filled.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "codecs_fixtures.h"
#include "imaging/Codecs.h"

namespace {

using fixtures::Bytes;

// 64 x 48: left half grey 40, right half grey 200, a red band over the top 12 rows of the right
// half. Flat areas survive JPEG almost exactly.
std::vector<std::uint8_t> halves() {
  std::vector<std::uint8_t> rgb(64 * 48 * 3);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = &rgb[(y * 64 + x) * 3];
      // The x test comes first, so the red band stays out of the left half: (10, 5) is grey 40,
      // (40, 5) is red and (40, 12) is grey 200.
      const std::array<std::uint8_t, 3> colour = x < 32   ? std::array<std::uint8_t, 3>{40, 40, 40}
                                                 : y < 12 ? std::array<std::uint8_t, 3>{220, 20, 20}
                                                          : std::array<std::uint8_t, 3>{200, 200, 200};
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
    }
  }
  return rgb;
}

TEST(DecodeFitted, ReductionKeepsEachAreasMeanInItsPlace) {
  auto rgb = halves();
  struct Format {
    const char* name;
    Bytes bytes;
  };
  const Format formats[] = {{"jpeg", fixtures::vipsEncode("jpg", rgb.data(), 64, 48, 3, false)},
                            {"png", fixtures::vipsEncode("png", rgb.data(), 64, 48, 3, false)}};
  struct Box {
    int width, height;
  };
  for (const Format& format : formats) {
    // Half size, three eighths, a box not quite 4:3, the full size, and no box at all. For 17 x 13
    // the width decides: 48 * 17 / 64 is 12.75, so the height must come out as 13.
    for (const Box box : {Box{32, 24}, Box{24, 18}, Box{17, 13}, Box{64, 48}, Box{0, 0}}) {
      auto decoded = imaging::decodeImageData(format.bytes, {.fitWidth = box.width, .fitHeight = box.height});
      ASSERT_TRUE(decoded.ok()) << decoded.error().message;
      const auto& pixels = *(*decoded)->pixels();
      // A zero box asks for no fitting, so the stored 64 x 48 is expected back.
      const int width = box.width ? box.width : 64, height = box.height ? box.height : 48;
      const std::string what = std::string(format.name) + " " + std::to_string(width) + "x" + std::to_string(height);
      ASSERT_EQ(pixels.width, width) << what;
      ASSERT_EQ(pixels.height, height) << what;
      // The margin of 4 absorbs JPEG loss and the rounding of the average; alpha gets no margin,
      // since neither source has transparency.
      auto expectPixel = [&](int x, int y, int r, int g, int b) {
        const std::uint8_t* p = pixels.row(y) + x * 4;
        EXPECT_NEAR(p[0], r, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 4) << what << " at " << x << "," << y;
        EXPECT_EQ(p[3], 255) << what;
      };
      // Away from the edges between areas, where a target pixel may mix two of them.
      const int leftEnd = width / 2 - 2, rightStart = width / 2 + 2, bandEnd = height / 4 - 2,
                bodyStart = height / 4 + 2;
      // At 24 x 18, columns 0 to 9 are checked as left and 14 to 23 as right, rows 0 and 1 as band
      // and 6 to 17 as body. A mirrored or upside-down picture would put the wrong colour in these
      // ranges.
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < leftEnd; ++x) expectPixel(x, y, 40, 40, 40);
        for (int x = rightStart; x < width; ++x) {
          if (y < bandEnd) expectPixel(x, y, 220, 20, 20);
          if (y >= bodyStart) expectPixel(x, y, 200, 200, 200);
        }
      }
    }
  }
}

TEST(DecodeFitted, TranslucentPixelsAreAveragedPremultiplied) {
  // Opaque red beside fully transparent white: the mean is half-covered red, not pink.
  std::vector<std::uint8_t> rgba;
  // Even pixels are opaque red and odd ones transparent white, so at 4 pixels a row both rows read
  // red, clear, red, clear.
  for (int i = 0; i < 8; ++i) {
    const bool red = i % 2 == 0;
    rgba.insert(rgba.end(), {255, static_cast<std::uint8_t>(red ? 0 : 255), static_cast<std::uint8_t>(red ? 0 : 255),
                             static_cast<std::uint8_t>(red ? 255 : 0)});
  }
  auto decoded = imaging::decodeImageData(fixtures::vipsEncode("png", rgba.data(), 4, 2, 4, false),
                                          {.fitWidth = 2, .fitHeight = 1});
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  // Each target pixel averages a 2 x 2 block of two red and two clear pixels: red and alpha are
  // both 510 / 4 = 127.5, rounded to 128. Averaging the straight colours would pull white into
  // green and blue.
  const std::vector<std::uint8_t> expected = {128, 0, 0, 128, 128, 0, 0, 128};
  EXPECT_EQ((*decoded)->pixels()->bytes, expected);
}

TEST(DecodeFitted, TheBoxHoldsTheUprightPictureAndNothingIsEnlarged) {
  std::vector<std::uint8_t> rgb(40 * 20 * 3, 90);
  struct Case {
    const char* name;
    int orientation;
    int boxWidth, boxHeight;
    int width, height;
  };
  // Orientations 6 and 8 turn the stored 40 x 20 into an upright 20 x 40, and the box applies to
  // that. In the 30 x 10 box the height decides, 10 / 40, giving 5 x 10; fitting before the turn
  // would give 20 x 10 and end as 10 x 20.
  const Case cases[] = {
      {"wide into a square", 1, 10, 10, 10, 5},
      {"turned a quarter into a square", 6, 10, 10, 5, 10},
      {"turned a quarter into a wide box", 8, 30, 10, 5, 10},
      {"box larger than the picture", 1, 400, 400, 40, 20},
      {"box larger, turned", 6, 400, 400, 20, 40},
  };
  for (const Case& c : cases) {
    const Bytes jpeg = fixtures::vipsEncode("jpg", rgb.data(), 40, 20, 3, false, c.orientation);
    auto decoded = imaging::decodeImageData(jpeg, {.fitWidth = c.boxWidth, .fitHeight = c.boxHeight});
    ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().message;
    EXPECT_EQ((*decoded)->pixelWidth(), c.width) << c.name;
    EXPECT_EQ((*decoded)->pixelHeight(), c.height) << c.name;
  }
}

// A JPEG whose frame header claims `side` x `side` pixels while its data holds 16 x 16: under
// 2 KB that a lenient decoder turns into a huge grey picture.
Bytes jpegClaiming(int side) {
  std::vector<std::uint8_t> rgb(16 * 16 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
  Bytes jpeg = fixtures::vipsEncode("jpg", rgb.data(), 16, 16, 3, false);
  // The search starts past the two-byte start marker, and i + 9 < size keeps the writes, which
  // reach i + 8, inside the buffer. If no baseline frame is found, the bytes are returned
  // unpatched.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // baseline frame: length, precision, height, width
      // Each dimension is two bytes, high byte first: 15000 becomes 0x3A, 0x98, written for both
      // height and width. `side` must fit in 16 bits, or its upper bits are lost.
      jpeg[i + 5] = jpeg[i + 7] = static_cast<std::uint8_t>(side >> 8);
      jpeg[i + 6] = jpeg[i + 8] = static_cast<std::uint8_t>(side & 255);
      break;
    }
  }
  return jpeg;
}

TEST(DecodeFitted, DataCutShortIsRefusedAtEverySize) {
  std::vector<std::uint8_t> rgb(64 * 48 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 13);
  const Bytes jpeg = fixtures::vipsEncode("jpg", rgb.data(), 64, 48, 3, false);
  // Dropping the last third leaves the opening bytes intact, so the refusal has to come from the
  // missing data and not from an unknown format.
  const Bytes cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
  const Bytes png = fixtures::vipsEncode("png", rgb.data(), 64, 48, 3, false);
  const Bytes cutPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() * 2 / 3));
  const Bytes claiming = jpegClaiming(15000);
  ASSERT_LT(claiming.size(), 2000u);
  for (const auto& [name, bytes] :
       {std::pair{"jpeg", cutJpeg}, std::pair{"png", cutPng}, std::pair{"jpeg claiming 15000 x 15000", claiming}}) {
    // 0 asks for full size, 32 shrinks all three pictures, and 640 is larger than 64 x 48 yet far
    // below the claimed 15000, so short data is met both with and without shrinking.
    for (int side : {0, 32, 640}) {
      auto decoded = imaging::decodeImageData(bytes, {.fitWidth = side, .fitHeight = side});
      EXPECT_FALSE(decoded.ok()) << name << " fitted into " << side << " decoded as "
                                 << (decoded ? (*decoded)->description() : "");
    }
  }
}

TEST(DecodeFormats, OnlyTheFormatsReadHereAreDecoded) {
  fixtures::TempDir dir;
  std::vector<std::uint8_t> rgb(8 * 8 * 3, 120);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Entries holding zero bytes carry an explicit length, because a string built from the bare
  // literal would stop at the first zero: the BigTIFF header would shrink from 8 bytes to 3.
  const Case cases[] = {
      {"text PGM", "P2 512 512 "},
      {"text PGM with pixels", "P2\n2 2\n255\n0 1 2 3\n"},
      {"binary PPM", std::string("P6\n1 1\n255\n") + std::string("\x10\x20\x30", 3)},
      {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"},
      {"GIF", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13)},
      {"BigTIFF", std::string("II+\x00\x08\x00\x00\x00", 8)},
      {"text", "hello world"},
  };
  for (const Case& c : cases) {
    const Bytes bytes(c.bytes.begin(), c.bytes.end());
    auto decoded = imaging::decodeImageData(bytes);
    ASSERT_FALSE(decoded.ok()) << c.name;
    // The wording separates a format that is turned away from a decoder that tried the bytes and
    // failed.
    EXPECT_NE(decoded.error().message.find("not an image this program reads"), std::string::npos)
        << c.name << ": " << decoded.error().message;
    EXPECT_FALSE(imaging::readImageHeaderData(bytes).ok()) << c.name;
    const auto file = dir.path() / "picture.png";  // the name claims a format; the content decides
    fixtures::writeFile(file, bytes);
    EXPECT_FALSE(imaging::decodeImageFile(file).ok()) << c.name;
    EXPECT_FALSE(imaging::readImageHeader(file).ok()) << c.name;
  }
}

TEST(DecodeHeader, SizeAndFormatComeWithoutDecoding) {
  fixtures::TempDir dir;
  std::vector<std::uint8_t> rgb(40 * 20 * 3, 90);
  struct Case {
    const char* name;
    Bytes bytes;
    imaging::DecodedFormat format;
    int width, height;
  };
  // Orientation counts in the header size too: 40 x 20 stored with orientation 6 is expected as 20
  // x 40.
  const Case cases[] = {
      {"jpeg", fixtures::vipsEncode("jpg", rgb.data(), 40, 20, 3, false), imaging::DecodedFormat::jpeg, 40, 20},
      {"jpeg turned", fixtures::vipsEncode("jpg", rgb.data(), 40, 20, 3, false, 6), imaging::DecodedFormat::jpeg, 20,
       40},
      {"png", fixtures::vipsEncode("png", rgb.data(), 40, 20, 3, false), imaging::DecodedFormat::png, 40, 20},
      // Both claim far more than their data holds: only a header read gives these sizes.
      {"png claiming 15000 x 15000", fixtures::pngHeaderClaiming(15000, 15000), imaging::DecodedFormat::png, 15000,
       15000},
      {"jpeg claiming 15000 x 15000", jpegClaiming(15000), imaging::DecodedFormat::jpeg, 15000, 15000},
  };
  for (const Case& c : cases) {
    auto header = imaging::readImageHeaderData(c.bytes);
    ASSERT_TRUE(header.ok()) << c.name << ": " << header.error().message;
    EXPECT_EQ(header->format, c.format) << c.name;
    EXPECT_EQ(header->width, c.width) << c.name;
    EXPECT_EQ(header->height, c.height) << c.name;
    // The file has no extension, so the format can only come from its content.
    const auto file = dir.path() / "picture";
    fixtures::writeFile(file, c.bytes);
    auto fromFile = imaging::readImageHeader(file);
    ASSERT_TRUE(fromFile.ok()) << c.name << ": " << fromFile.error().message;
    EXPECT_EQ(fromFile->width, c.width) << c.name;
  }
}

}  // namespace
