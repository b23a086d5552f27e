// A program that has not started the image library gets an Error from every call that needs
// libvips, never a crash; what needs no start (JPEG through libjpeg, PNG headers and plain PNG
// through libpng) works. This test program has its own main, which does not start the library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/Codecs.h"
#include "imaging/Image.h"
#include "imaging/Start.h"

namespace {

std::filesystem::path seed(const std::string& name) {
  const char* source = std::getenv("VELORA_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "tests/fuzz/corpus/image_decode" / name;
}

constexpr const char* kNotStarted = "was not started";

TEST(Unstarted, CallsThatNeedLibvipsReportItsAbsence) {
  ASSERT_FALSE(imaging::checkStarted());
  // The start of a HEIC file: its header and pixels are read by libvips.
  const std::string box(
      "\0\0\0\x18"
      "ftypheic\0\0\0\0mif1heic",
      24);
  const std::vector<std::uint8_t> heic(box.begin(), box.end());
  const auto heicFile = std::filesystem::path(testing::TempDir()) / "start.heic";
  std::ofstream(heicFile, std::ios::binary).write(box.data(), static_cast<std::streamsize>(box.size()));

  auto header = imaging::readImageHeader(heicFile);
  ASSERT_FALSE(header);
  EXPECT_NE(header.error().message.find(kNotStarted), std::string::npos) << header.error().message;

  auto headerData = imaging::readImageHeaderData(heic);
  ASSERT_FALSE(headerData);
  EXPECT_NE(headerData.error().message.find(kNotStarted), std::string::npos) << headerData.error().message;

  auto decoded = imaging::decodeImageData(heic);
  ASSERT_FALSE(decoded);
  EXPECT_NE(decoded.error().message.find(kNotStarted), std::string::npos) << decoded.error().message;

  const auto png = seed("rgb.png");
  ASSERT_TRUE(std::filesystem::exists(png)) << png;
  auto metadata = imaging::readImageMetadata(png);
  ASSERT_FALSE(metadata);
  EXPECT_NE(metadata.error().message.find(kNotStarted), std::string::npos) << metadata.error().message;

  // A file in no format read here is refused too, without touching libvips' error buffer.
  auto text = imaging::readImageMetadata(seed("rgb.ppm"));
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().message.find(kNotStarted), std::string::npos) << text.error().message;
}

TEST(Unstarted, UntaggedJpegAndPlainPngDecodeWithoutStart) {
  for (const char* name : {"rgb.jpg", "rgb.png"}) {
    auto decoded = imaging::decodeImageFile(seed(name));
    ASSERT_TRUE(decoded) << name << ": " << decoded.error().message;
    EXPECT_EQ((*decoded)->pixelWidth(), 4) << name;
    EXPECT_EQ((*decoded)->pixelHeight(), 3) << name;
    auto header = imaging::readImageHeader(seed(name));
    ASSERT_TRUE(header) << name << ": " << header.error().message;
    EXPECT_EQ(header->width, 4) << name;
  }
}

}  // namespace
