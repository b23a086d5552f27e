/*
 * Encodes small generated pictures as PNG and JPEG and judges the result mostly by decoding it
 * again. PNG must return every premultiplied byte at any compression level tried, so those tests
 * compare exactly. JPEG loses detail, so it is compared with libvips' own output, with the same
 * call at another quality, or within a tolerance. Because the decoder takes part in these checks,
 * a fault in it can show up here as well.
 */
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <array>
#include <cstdlib>

#include "codecs_fixtures.h"
#include "foundation/Owned.h"
#include "imaging/Codecs.h"

namespace {

using imaging::decodeImageData;
using imaging::encodeJPEG;
using imaging::encodePNG;

// Valid premultiplied pixels (colour <= alpha) over every alpha value, transparent included.
imaging::Image translucentImage() {
  // The 256 columns make x the alpha itself, from 0 to 255, and the 8 rows vary the colour.
  return fixtures::makeImage(256, 8, [](int x, int y) {
    const int a = x;
    // With v at most 255 the result never exceeds a, as premultiplied pixels require. For v = 128
    // and a = 128 it is 16384 / 255, cut to 64.
    auto channel = [a](int v) { return static_cast<std::uint8_t>(v * a / 255); };
    return std::array<std::uint8_t, 4>{channel(255 - y * 30), channel(y * 30), channel(128),
                                       static_cast<std::uint8_t>(a)};
  });
}

imaging::Image opaqueImage() {
  return fixtures::makeImage(33, 17, [](int x, int y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 15),
                                       static_cast<std::uint8_t>(x ^ y), 255};
  });
}

TEST(EncodePNG, RoundTripKeepsPremultipliedPixelsAndAlpha) {
  struct Case {
    const char* name;
    imaging::Image image;
    int compression;
  };
  // Level 42 lies outside the range of 0 to 9 and must still give a valid file with the same
  // pixels.
  const Case cases[] = {
      {"translucent, compression 0", translucentImage(), 0},
      {"translucent, compression 9", translucentImage(), 9},
      {"opaque, compression 6", opaqueImage(), 6},
      {"opaque, out of range compression", opaqueImage(), 42},
  };
  for (const Case& c : cases) {
    auto png = encodePNG(*c.image, c.compression);
    ASSERT_TRUE(png.ok()) << c.name << ": " << png.error().message;
    auto decoded = decodeImageData(*png);
    ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().message;
    EXPECT_EQ((*decoded)->pixelWidth(), c.image->pixelWidth()) << c.name;
    // PNG stores straight alpha, so translucent colours are divided by alpha on the way out and
    // multiplied on the way in. Both roundings together must land on the starting byte.
    EXPECT_EQ((*decoded)->pixels()->bytes, c.image->pixels()->bytes) << c.name;
  }
}

TEST(EncodePNG, CompressionLevelIsApplied) {
  auto stored = encodePNG(*opaqueImage(), 0);
  auto packed = encodePNG(*opaqueImage(), 9);
  ASSERT_TRUE(stored && packed);
  // Level 0 stores the data without compressing it, so the same pixels must take more room than at
  // level 9.
  EXPECT_GT(stored->size(), packed->size());
}

TEST(Encode, EmptyImageIsAnError) {
  EXPECT_FALSE(encodePNG(*imaging::UIImage::empty()).ok());
  EXPECT_FALSE(encodeJPEG(*imaging::UIImage::empty(), 0.8).ok());
}

TEST(EncodeJPEG, QualityOutsideZeroToOneIsClamped) {
  const auto image = opaqueImage();
  struct Case {
    double given, same;
  };
  for (const Case& c : {Case{1.5, 1.0}, Case{100.0, 1.0}, Case{-0.5, 0.0}, Case{-100.0, 0.0}}) {
    auto a = encodeJPEG(*image, c.given);
    auto b = encodeJPEG(*image, c.same);
    ASSERT_TRUE(a && b);
    // Whole files are compared, so the clamped value must lead to the very same encoder settings.
    EXPECT_EQ(*a, *b) << "quality " << c.given << " should equal " << c.same;
  }
  auto low = encodeJPEG(*image, 0.1);
  auto high = encodeJPEG(*image, 1.0);
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size(), high->size());
}

// The JPEG encoder keeps libvips' jpegsave settings (quality tables, chroma subsampled below 90
// and not from 90 up): the same picture and quality decode to the same pixels.
TEST(EncodeJPEG, GivesThePixelsOfLibvipsJpegsave) {
  const auto image = fixtures::makeImage(67, 45, [](int x, int y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(y * 5),
                                       static_cast<std::uint8_t>((x * y) % 251), 255};
  });
  std::vector<std::uint8_t> rgb;
  // Copies three of every four bytes. The picture is opaque, so dropping alpha leaves the colours
  // as they are.
  for (std::size_t i = 0; i < image->pixels()->bytes.size(); i += 4) {
    rgb.insert(rgb.end(), image->pixels()->bytes.begin() + static_cast<std::ptrdiff_t>(i),
               image->pixels()->bytes.begin() + static_cast<std::ptrdiff_t>(i + 3));
  }
  // 89 and 90 stand on either side of the change in chroma subsampling, where a quality rounded
  // wrongly from 0.89 or 0.9 would show.
  for (int quality : {50, 89, 90, 100}) {
    auto vips = foundation::Owned<VipsImage>::adopt(
        vips_image_new_from_memory(rgb.data(), rgb.size(), 67, 45, 3, VIPS_FORMAT_UCHAR));
    ASSERT_TRUE(vips);
    vips.get()->Type = VIPS_INTERPRETATION_sRGB;
    void* buffer = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(vips_jpegsave_buffer(vips.get(), &buffer, &length, "Q", quality, "strip", TRUE, nullptr), 0);
    const fixtures::Bytes theirs(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    auto ours = encodeJPEG(*image, quality / 100.0);
    ASSERT_TRUE(ours.ok());
    auto a = decodeImageData(*ours);
    auto b = decodeImageData(theirs);
    ASSERT_TRUE(a.ok() && b.ok());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both pixel buffers.
    EXPECT_TRUE((*a)->pixels()->bytes == (*b)->pixels()->bytes) << "quality " << quality;
  }
}

TEST(EncodeJPEG, TransparencyIsCompositedOverBlack) {
  // Uniform blocks so JPEG's loss stays small: premultiplied half-transparent red, fully
  // transparent white (stored premultiplied as 0), opaque green.
  const auto image = fixtures::makeImage(48, 16, [](int x, int) {
    // Over black a premultiplied colour is already the final one: (128, 0, 0, 128) becomes (128,
    // 0, 0) with alpha 255. Multiplying by alpha again would give about 64.
    if (x < 16) return std::array<std::uint8_t, 4>{128, 0, 0, 128};
    if (x < 32) return std::array<std::uint8_t, 4>{0, 0, 0, 0};
    return std::array<std::uint8_t, 4>{0, 200, 0, 255};
  });
  auto jpeg = encodeJPEG(*image, 1.0);
  ASSERT_TRUE(jpeg.ok());
  auto decoded = decodeImageData(*jpeg);
  ASSERT_TRUE(decoded.ok());
  const std::uint8_t* row = (*decoded)->pixels()->row(8);
  struct Expect {
    int x;
    std::array<int, 4> rgba;
  };
  // The samples at x = 8, 24 and 40 sit in the middle of the 16-pixel blocks, away from the edges
  // where JPEG blurs one colour into the next.
  for (const Expect& e : {Expect{8, {128, 0, 0, 255}}, Expect{24, {0, 0, 0, 255}}, Expect{40, {0, 200, 0, 255}}}) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(row[e.x * 4 + i], e.rgba[i], 6) << "x " << e.x << " channel " << i;
  }
}

}  // namespace
