// The image library reads JPEG, plain PNG and still WebP, and writes JPEG and PNG, without
// loading libvips; the first picture that needs libvips loads it once, even when several threads
// meet such a picture at the same moment. This program links the image library only (no fixture that links libvips).
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/LoadedLibraries.h"
#include "imaging/Codecs.h"
#include "imaging/Image.h"

namespace {

using testsupport::loaded;

std::filesystem::path seed(const std::string& name) { return std::filesystem::path(VELORA_IMAGE_SEEDS) / name; }

imaging::Image smallPicture() {
  auto pixels = std::make_shared<imaging::PixelBuffer>(8, 6);
  for (std::size_t i = 0; i < pixels->bytes.size(); ++i) pixels->bytes[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 3; i < pixels->bytes.size(); i += 4) pixels->bytes[i] = 255;
  return imaging::UIImage::withPixels(std::move(pixels));
}

TEST(LazyCodecs, LibvipsLoadsOnlyForThePicturesThatNeedItAndOnce) {
  ASSERT_FALSE(loaded("libvips")) << "the program maps libvips before any picture";

  for (const char* name : {"rgb.jpg", "grey-progressive.jpg", "rgb.png"}) {
    auto decoded = imaging::decodeImageFile(seed(name));
    ASSERT_TRUE(decoded) << name << ": " << decoded.error().message;
    auto header = imaging::readImageHeader(seed(name));
    ASSERT_TRUE(name == std::string("rgb.png") || header) << name;
  }
  auto jpeg = imaging::encodeJPEG(*smallPicture(), 0.9);
  ASSERT_TRUE(jpeg) << jpeg.error().message;
  auto again = imaging::decodeImageData(*jpeg);
  ASSERT_TRUE(again) << again.error().message;
  auto png = imaging::encodePNG(*smallPicture(), 6);
  ASSERT_TRUE(png) << png.error().message;
  auto pngBack = imaging::decodeImageData(*png);
  ASSERT_TRUE(pngBack) << pngBack.error().message;
  EXPECT_EQ(pngBack.value()->pixels()->bytes, smallPicture()->pixels()->bytes);

  // A still WebP, half of it half transparent: straight RGBA in, premultiplied out.
  std::vector<std::uint8_t> straight(8 * 6 * 4);
  for (std::size_t i = 0; i < straight.size(); i += 4) {
    straight[i] = 200, straight[i + 1] = 100, straight[i + 2] = 50,
    straight[i + 3] = i < straight.size() / 2 ? 255 : 128;
  }
  std::uint8_t* webpBytes = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(straight.data(), 8, 6, 8 * 4, &webpBytes);
  ASSERT_GT(size, 0u);
  const std::vector<std::uint8_t> webp(webpBytes, webpBytes + size);
  WebPFree(webpBytes);
  auto header = imaging::readImageHeaderData(webp);
  ASSERT_TRUE(header) << header.error().message;
  EXPECT_EQ(header->format, imaging::DecodedFormat::webp);
  EXPECT_EQ(header->width, 8);
  auto decodedWebp = imaging::decodeImageData(webp);
  ASSERT_TRUE(decodedWebp) << decodedWebp.error().message;
  const std::uint8_t* opaque = decodedWebp.value()->pixels()->row(0);
  const std::uint8_t* half = decodedWebp.value()->pixels()->row(5);
  EXPECT_EQ(std::vector<int>(opaque, opaque + 4), (std::vector<int>{200, 100, 50, 255}));
  EXPECT_EQ(std::vector<int>(half, half + 4), (std::vector<int>{100, 50, 25, 128}));
  EXPECT_FALSE(loaded("libvips")) << "JPEG, plain PNG or a still WebP loaded libvips";

  // Eight threads meet a format that needs libvips at once: each gets its picture.
  const imaging::Image picture = smallPicture();
  std::vector<std::vector<std::uint8_t>> encoded(8);
  std::vector<std::string> failures(8);
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      threads.emplace_back([&, i] {
        auto tiff = imaging::encodeImage(*picture, imaging::ImageFormat::tiff);
        if (tiff)
          encoded[i] = std::move(*tiff);
        else
          failures[i] = tiff.error().message;
      });
    }
  }
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    EXPECT_EQ(failures[i], "") << "thread " << i;
    EXPECT_EQ(encoded[i], encoded[0]) << "thread " << i;
  }
  EXPECT_TRUE(loaded("libvips"));

  auto tiff = imaging::decodeImageData(encoded[0]);
  ASSERT_TRUE(tiff) << tiff.error().message;
  EXPECT_EQ(tiff.value()->pixels()->bytes, picture->pixels()->bytes);
}

}  // namespace
