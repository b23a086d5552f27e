#pragma once
// Small images made in code for the codec tests, and encoded forms of them made with libvips
// directly (so a fixture does not depend on the encoder under test).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/Image.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// An image whose pixel (x, y) is `pixel(x, y)` (premultiplied RGBA).
template <class F>
imaging::Image makeImage(int width, int height, F pixel) {
  auto buffer = std::make_shared<imaging::PixelBuffer>(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto [r, g, b, a] = pixel(x, y);
      std::uint8_t* p = buffer->row(y) + x * 4;
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = a;
    }
  }
  return imaging::UIImage::withPixels(buffer);
}

// `samples` (bands per pixel, 8 or 16 bits) saved by libvips in `format` ("png", "jpg") with
// `orientation` stored in EXIF when it is not 0.
Bytes vipsEncode(const std::string& format, const void* samples, int width, int height, int bands, bool sixteenBit,
                 int orientation = 0);

// 8-bit `samples` (3 bands RGB or 4 bands CMYK) saved by libvips in `format` ("jpg", "png",
// "heif") with the ICC profile `icc` embedded. Empty when this libvips cannot write the format.
Bytes vipsEncodeTagged(const std::string& format, const void* samples, int width, int height, int bands,
                       const Bytes& icc);

// The bytes of one of libvips' built-in profiles ("p3", "cmyk", "srgb").
Bytes builtInProfile(const char* name);

// A well-formed PNG whose header claims width x height but whose data holds almost nothing.
Bytes pngHeaderClaiming(std::uint32_t width, std::uint32_t height);

void writeFile(const std::filesystem::path& file, const Bytes& bytes);

// A fresh empty directory under the temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace fixtures
