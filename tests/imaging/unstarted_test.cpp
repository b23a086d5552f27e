// A program that has not started the image library gets an Error from every call that needs
// libvips, never a crash; what needs no start (JPEG through libjpeg, plain PNG through libpng)
// works. This test program has its own main, which does not start the library.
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

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kNotStarted = "was not started";

TEST(Unstarted, CallsThatNeedLibvipsReportItsAbsence) {
  ASSERT_FALSE(imaging::checkStarted());
  const auto png = seed("rgb.png");  // a PNG's header is read by libvips
  ASSERT_TRUE(std::filesystem::exists(png)) << png;

  auto header = imaging::readImageHeader(png);
  ASSERT_FALSE(header);
  EXPECT_NE(header.error().message.find(kNotStarted), std::string::npos) << header.error().message;

  auto headerData = imaging::readImageHeaderData(bytesOf(png));
  ASSERT_FALSE(headerData);
  EXPECT_NE(headerData.error().message.find(kNotStarted), std::string::npos) << headerData.error().message;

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
  }
}

}  // namespace
