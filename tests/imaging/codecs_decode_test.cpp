/*
 * Decodes encoded pictures from memory and from files and compares the pixels, sizes and error
 * messages with known values. Most fixtures are made on the spot by the project's encoders or by
 * libvips, then cut short, tagged or saved in another format as a case needs. Results are RGBA
 * with 8 bits a channel and premultiplied alpha, which is why the expected bytes can differ from
 * the samples that were encoded. The pixel limit is state of the whole process, so a test that
 * changes it must restore it.
 */
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "codecs_fixtures.h"
#include "common/Installed.h"
#include "foundation/Owned.h"
#include "imaging/Codecs.h"
#include "imaging/Reduce.h"

namespace {

using fixtures::Bytes;
using imaging::decodeImageData;
using imaging::decodeImageFile;

// A 64 x 48 opaque picture with detail everywhere, so a cut file loses real content.
imaging::Image texturedImage() {
  return fixtures::makeImage(64, 48, [](int x, int y) {
    // The factors keep the first two channels within a byte: 63 * 4 is 252 and 47 * 5 is 235.
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 5),
                                       static_cast<std::uint8_t>((x * y) & 255), 255};
  });
}

// Keeps the leading part of `bytes`, rounded down to a whole byte. `fraction` must lie between 0
// and 1, or the end iterator would leave the buffer.
Bytes cut(const Bytes& bytes, double fraction) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * fraction));
}

// Saves the limit when constructed and restores it when destroyed, so a failed ASSERT, which
// returns early from the test, cannot leave a tiny limit behind for later tests. It must be
// declared before the first setDecodePixelLimit call.
struct PixelLimitGuard {
  std::uint64_t saved = imaging::decodePixelLimit();
  ~PixelLimitGuard() { imaging::setDecodePixelLimit(saved); }
};

TEST(Decode, DefaultPixelLimitIsWellAboveCameras) {
  // With the variable set, the limit is no longer the built-in default, so there is nothing to
  // compare.
  if (std::getenv("VELORA_DECODE_PIXEL_LIMIT")) GTEST_SKIP() << "limit set from the environment";
  EXPECT_EQ(imaging::decodePixelLimit(), 250'000'000u);
}

TEST(Decode, PixelLimitIsReadFromTheEnvironmentOnce) {
  // A fresh process (the "threadsafe" style re-runs only this test), so the first use of the
  // limit happens after the variable is set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so neither the variable nor the limit it sets reaches
  // the other tests. The child exits with 0 only if the first value was taken and the second one
  // ignored.
  EXPECT_EXIT(
      {
        setenv("VELORA_DECODE_PIXEL_LIMIT", "1234", 1);
        const bool read = imaging::decodePixelLimit() == 1234;
        setenv("VELORA_DECODE_PIXEL_LIMIT", "99", 1);
        const bool once = imaging::decodePixelLimit() == 1234;
        std::exit(read && once ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Decode, BrokenDataIsRefusedWithAReason) {
  auto jpeg = imaging::encodeJPEG(*texturedImage(), 0.9);
  auto png = imaging::encodePNG(*texturedImage(), 6);
  ASSERT_TRUE(jpeg && png);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The cuts go from half the file to just the last few per cent, because a decoder that tolerates
  // missing data would still return a picture for the mild ones.
  const Case cases[] = {
      {"jpeg cut in half", cut(*jpeg, 0.5)},
      {"jpeg without its end marker", cut(*jpeg, 0.98)},
      {"png cut in half", cut(*png, 0.5)},
      {"png without its last chunk", cut(*png, 0.97)},
      {"not an image", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"nothing", Bytes{}},
  };
  for (const Case& c : cases) {
    auto decoded = decodeImageData(c.bytes);
    EXPECT_FALSE(decoded.ok()) << c.name << " decoded as " << (decoded ? (*decoded)->description() : "");
    if (!decoded) {
      // Data from memory has no file name, so the message has to say "image data" instead.
      EXPECT_NE(decoded.error().message.find("image data"), std::string::npos) << c.name;
    }
  }
}

TEST(Decode, TruncatedFileIsRefusedNamingTheFile) {
  fixtures::TempDir dir;
  auto jpeg = imaging::encodeJPEG(*texturedImage(), 0.9);
  ASSERT_TRUE(jpeg);
  const auto file = dir.path() / "cut.jpg";
  fixtures::writeFile(file, cut(*jpeg, 0.6));
  auto decoded = decodeImageFile(file);
  ASSERT_FALSE(decoded.ok());
  EXPECT_NE(decoded.error().message.find(file.string()), std::string::npos) << decoded.error().message;

  auto missing = decodeImageFile(dir.path() / "missing.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("missing.png"), std::string::npos);
}

TEST(Decode, ImageAboveThePixelLimitIsRefusedBeforeDecoding) {
  // The header claims 100000 x 100000 pixels and the file holds 8 bytes of pixel data: only a
  // check made on the header can give the pixel-limit error.
  auto bomb = decodeImageData(fixtures::pngHeaderClaiming(100000, 100000));
  ASSERT_FALSE(bomb.ok());
  // 100000 * 100000 is 10,000,000,000, which does not fit in 32 bits; the message shows that the
  // product was formed without wrapping.
  EXPECT_NE(bomb.error().message.find("10000000000 pixels"), std::string::npos) << bomb.error().message;
  EXPECT_NE(bomb.error().message.find("250000000"), std::string::npos) << bomb.error().message;

  PixelLimitGuard guard;
  auto png = imaging::encodePNG(*texturedImage(), 6);  // 64 x 48 = 3072 pixels
  ASSERT_TRUE(png);
  // The limit itself is still allowed: 3072 pixels fail against 3071 and pass against 3072.
  imaging::setDecodePixelLimit(3071);
  auto refused = decodeImageData(*png);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("3072 pixels"), std::string::npos) << refused.error().message;
  imaging::setDecodePixelLimit(3072);
  EXPECT_TRUE(decodeImageData(*png).ok());
}

TEST(Decode, OrientationIsApplied) {
  // 40 x 20, left half red and right half blue. Orientation 6 is shown turned a quarter
  // clockwise: 20 x 40 with red on top; orientation 8 the other way, blue on top.
  std::vector<std::uint8_t> samples(40 * 20 * 3, 0);
  for (int y = 0; y < 20; ++y) {
    // Only one channel of each pixel is set: offset 0 is red for x below 20, offset 2 is blue for
    // the rest.
    for (int x = 0; x < 40; ++x) samples[(y * 40 + x) * 3 + (x < 20 ? 0 : 2)] = 255;
  }
  struct Case {
    int orientation;
    int width, height;
    bool redOnTop;
    bool redOnLeft;
  };
  // Orientation 1 is judged by redOnLeft alone and the turned ones by redOnTop alone; the other
  // flag of each case is not looked at.
  const Case cases[] = {{1, 40, 20, false, true}, {6, 20, 40, true, false}, {8, 20, 40, false, false}};
  for (const Case& c : cases) {
    auto decoded = decodeImageData(fixtures::vipsEncode("jpg", samples.data(), 40, 20, 3, false, c.orientation));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const auto& pixels = *(*decoded)->pixels();
    ASSERT_EQ(pixels.width, c.width) << "orientation " << c.orientation;
    ASSERT_EQ(pixels.height, c.height) << "orientation " << c.orientation;
    // Pixel (2, 2) lies well away from the edge between the colours, where JPEG's loss would mix
    // them. The thresholds below leave room for the loss that remains.
    const std::uint8_t* topLeft = pixels.row(2) + 2 * 4;
    const bool red = topLeft[0] > 200 && topLeft[2] < 60;
    const bool blue = topLeft[2] > 200 && topLeft[0] < 60;
    ASSERT_TRUE(red || blue) << "orientation " << c.orientation;
    if (c.orientation == 1) {
      EXPECT_EQ(red, c.redOnLeft);
    } else {
      EXPECT_EQ(red, c.redOnTop) << "orientation " << c.orientation;
    }
  }
}

// Every EXIF orientation against its definition, pixel by pixel, on a picture of several tiles
// with sides that are no multiple of any tile.
TEST(Decode, EveryOrientationShowsEachPixelWhereTheTagSays) {
  imaging::PixelBuffer stored(133, 71);
  // Byte c of pixel p gets 29p + 7c modulo 256. Since 29 is odd, a value returns only after 256
  // pixels, so neighbours differ and a pixel moved by one place or one row is noticed.
  for (std::size_t i = 0; i < stored.bytes.size(); ++i) stored.bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4);
  const int w = stored.width, h = stored.height;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const imaging::PixelBuffer shown = imaging::detail::oriented(stored, orientation);
    // Orientations 5 to 8 swap the sides, so 133 x 71 is shown as 71 x 133.
    const bool quarter = orientation >= 5;
    ASSERT_EQ(shown.width, quarter ? h : w) << orientation;
    ASSERT_EQ(shown.height, quarter ? w : h) << orientation;
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        // The stored pixel (sx, sy) the tag puts at (x, y).
        const int sx[] = {x, w - 1 - x, w - 1 - x, x, y, y, w - 1 - y, w - 1 - y};
        // Both tables are indexed by orientation - 1. For orientation 6, shown pixel (0, 0) comes
        // from sx = 0 and sy = 71 - 1 - 0 = 70, the stored bottom left corner, as a quarter turn
        // clockwise requires.
        const int sy[] = {y, y, h - 1 - y, h - 1 - y, x, h - 1 - x, h - 1 - x, x};
        const std::uint8_t* want = stored.row(sy[orientation - 1]) + 4 * sx[orientation - 1];
        // Mismatches are counted and checked once per orientation, so a wrong mapping gives one
        // failure rather than thousands.
        wrong += std::memcmp(shown.row(y) + 4 * x, want, 4) != 0;
      }
    }
    EXPECT_EQ(wrong, 0) << "orientation " << orientation;
  }
}

TEST(Decode, GreyAndSixteenBitBecomeRGBA8) {
  std::vector<std::uint8_t> grey = {0, 128, 255, 64};
  // The 16-bit samples are multiples of 257, so they have exact 8-bit partners: 65535 is 255 *
  // 257, 32896 is 128 * 257 and 16448 is 64 * 257.
  std::vector<std::uint16_t> rgb16 = {65535, 0, 0, 0, 65535, 0, 32896, 32896, 32896, 0, 0, 65535};
  std::vector<std::uint16_t> grey16 = {0, 65535, 32896, 16448};
  // The first pixel is full red with alpha 32896. Premultiplied in 8 bits that is (128, 0, 0,
  // 128), not (255, 0, 0, 128).
  std::vector<std::uint16_t> rgba16 = {65535, 0, 0, 32896, 65535, 65535, 65535, 65535, 0, 0, 0, 0, 0, 0, 65535, 65535};
  struct Case {
    const char* name;
    Bytes png;
    std::array<std::uint8_t, 8> firstTwoPixels;
  };
  const Case cases[] = {
      {"grey", fixtures::vipsEncode("png", grey.data(), 2, 2, 1, false), {0, 0, 0, 255, 128, 128, 128, 255}},
      {"rgb16", fixtures::vipsEncode("png", rgb16.data(), 2, 2, 3, true), {255, 0, 0, 255, 0, 255, 0, 255}},
      {"grey16", fixtures::vipsEncode("png", grey16.data(), 2, 2, 1, true), {0, 0, 0, 255, 255, 255, 255, 255}},
      {"rgba16", fixtures::vipsEncode("png", rgba16.data(), 2, 2, 4, true), {128, 0, 0, 128, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    auto decoded = decodeImageData(c.png);
    ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().message;
    const auto& pixels = *(*decoded)->pixels();
    ASSERT_EQ(pixels.width, 2) << c.name;
    for (int i = 0; i < 8; ++i) {
      EXPECT_NEAR(pixels.bytes[i], c.firstTwoPixels[i], 1) << c.name << " byte " << i;
    }
  }
}

// `rgba` (w x h) saved by libvips with `save`; empty when this libvips cannot write the format.
template <class Save>
Bytes savedAs(std::vector<std::uint8_t>& rgba, int w, int h, Save save) {
  // libvips uses this memory in place without copying it, so `rgba` must stay alive and unchanged
  // until the image is released below.
  auto image = foundation::Owned<VipsImage>::adopt(
      vips_image_new_from_memory(rgba.data(), rgba.size(), w, h, 4, VIPS_FORMAT_UCHAR));
  image.get()->Type = VIPS_INTERPRETATION_sRGB;
  void* buffer = nullptr;
  std::size_t length = 0;
  const int status = save(image.get(), &buffer, &length);
  image.reset();
  if (status != 0) {
    // libvips collects error text in a buffer shared by the process; left there, the text of a
    // missing encoder could turn up in a later, unrelated error.
    vips_error_clear();
    return {};
  }
  // The saver allocates its output with GLib, so the bytes are copied out and the buffer goes back
  // through g_free.
  Bytes bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  return bytes;
}

TEST(Decode, WebPAndHeicDecode) {
  std::vector<std::uint8_t> rgba(64 * 48 * 4);
  // Alpha is 255 throughout, so premultiplying changes nothing and lossless WebP must return
  // exactly these bytes.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 240, rgba[i + 1] = 40, rgba[i + 2] = 20, rgba[i + 3] = 255;
  const Bytes heic = savedAs(rgba, 64, 48, [](VipsImage* in, void** b, std::size_t* n) {
    return vips_heifsave_buffer(in, b, n, "Q", 90, nullptr);
  });
  const Bytes webp = savedAs(rgba, 64, 48, [](VipsImage* in, void** b, std::size_t* n) {
    return vips_webpsave_buffer(in, b, n, "lossless", TRUE, nullptr);
  });
  ASSERT_FALSE(webp.empty());
  auto decoded = decodeImageData(webp);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ((*decoded)->pixels()->bytes, rgba);

  // This comes after the WebP checks, so they still run where no HEIC encoder is installed.
  VELORA_REQUIRE_INSTALLED(!heic.empty(), "a HEIC encoder for libvips (libheif's) to make the fixture");
  decoded = decodeImageData(heic);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  ASSERT_EQ((*decoded)->pixelWidth(), 64);
  ASSERT_EQ((*decoded)->pixelHeight(), 48);
  const std::uint8_t* centre = (*decoded)->pixels()->row(24) + 32 * 4;
  EXPECT_NEAR(centre[0], 240, 12);
  EXPECT_NEAR(centre[1], 40, 12);
  EXPECT_NEAR(centre[2], 20, 12);
  EXPECT_EQ(centre[3], 255);
}

TEST(Decode, ConcurrentDecodesGiveTheSamePixels) {
  // Providers decode on host threads at the same time; each call must stand alone.
  auto png = imaging::encodePNG(*texturedImage(), 6);
  auto cutJpeg = imaging::encodeJPEG(*texturedImage(), 0.9);
  ASSERT_TRUE(png && cutJpeg);
  const Bytes broken = cut(*cutJpeg, 0.5);
  const auto expected = texturedImage()->pixels()->bytes;
  // The threads only count, and the totals are compared after all have been joined. Eight threads
  // of 20 rounds give 160 good decodes and 160 refusals; mixing in broken data shows that a
  // failure in one thread does not spoil a decode in another.
  std::atomic<int> good{0}, refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        auto image = decodeImageData(*png);
        if (image && (*image)->pixels()->bytes == expected) ++good;
        if (!decodeImageData(broken)) ++refused;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good.load(), 160);
  EXPECT_EQ(refused.load(), 160);
}

TEST(Decode, StraightAlphaIsPremultiplied) {
  // RGBA as PNG stores it: straight alpha.
  std::vector<std::uint8_t> rgba = {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255, 255, 0, 0, 1};
  auto decoded = decodeImageData(fixtures::vipsEncode("png", rgba.data(), 4, 1, 4, false));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  // Each colour becomes colour * alpha / 255, rounded: 200 * 128 / 255 is 100.4, stored as 100.
  // Alpha 0 wipes the colour out, and at alpha 1 a full 255 is left as 1.
  const std::vector<std::uint8_t> expected = {100, 50, 25, 128, 0, 0, 0, 0, 10, 20, 30, 255, 1, 0, 0, 1};
  EXPECT_EQ((*decoded)->pixels()->bytes, expected);
}

TEST(Decode, ScaleSetsTheSizeInPoints) {
  auto png = imaging::encodePNG(*texturedImage(), 6);
  ASSERT_TRUE(png);
  auto decoded = decodeImageData(*png, {.scale = 2.0});
  ASSERT_TRUE(decoded.ok());
  // At scale 2 the 64 x 48 pixels measure 32 x 24 points, while the pixel count stays as it was.
  EXPECT_EQ((*decoded)->size(), (imaging::Size{32, 24}));
  EXPECT_EQ((*decoded)->pixelWidth(), 64);
}

TEST(Decode, FileNamesAreNotParsedForLoaderOptions) {
  fixtures::TempDir dir;
  auto png = imaging::encodePNG(*texturedImage(), 6);
  ASSERT_TRUE(png);
  // libvips reads a bracketed ending of a file name as loader options. Here the brackets belong to
  // the name, so the file must be found and keep its full width of 64.
  const auto file = dir.path() / "photo[shrink=2].png";
  fixtures::writeFile(file, *png);
  auto decoded = decodeImageFile(file);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ((*decoded)->pixelWidth(), 64);
}

}  // namespace
