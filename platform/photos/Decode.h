#pragma once
// Decoding for the photo library, through the image library's decoder: pictures fitted on
// load, EXIF orientation applied, colour converted to sRGB. Internal to the library. No
// exception leaves these functions; each is an Error until the image library is started
// (imaging::start).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "imaging/Image.h"

namespace photos {

// The picture in `file` fitted into width x height (never enlarged), or the whole picture
// when width or height is 0. Fails on a missing, truncated or corrupt file.
VELORA_EXPORT foundation::Result<imaging::Image> decodeFitted(const std::string& file, int width, int height);

// A derivative of the picture in `bytes`: its long side at most `longSide`, orientation
// applied, sRGB, transparency over white, encoded as a baseline JPEG without metadata. Fails
// on a truncated or corrupt picture. Reports the encoded size.
struct EncodedDerivative {
  std::vector<std::uint8_t> jpeg;
  int width = 0;
  int height = 0;
};
VELORA_EXPORT foundation::Result<EncodedDerivative> makeDerivative(std::span<const std::uint8_t> bytes, int longSide);

// The picture's size after EXIF orientation, read from the header only, with its format's
// name ("JPEG", "PNG", "HEIF", "WebP"). Fails with kNotAPicture when the bytes are in none of
// the formats the library reads.
inline constexpr const char* kNotAPicture = "not a picture this library reads";
struct PictureHeader {
  int width = 0;
  int height = 0;
  std::string loader;
};
VELORA_EXPORT foundation::Result<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes);

}  // namespace photos
