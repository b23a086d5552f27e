#pragma once
// Reading and writing the tool's image files.
#include <filesystem>

#include "foundation/Result.h"
#include "imaging/Codecs.h"
#include "imaging/Image.h"

namespace lut {

// What the header of an image file says (format, upright size), without decoding; errors name
// the file.
foundation::Result<imaging::ImageHeader> readImageHeader(const std::filesystem::path& file);
// Decodes an image file to sRGB with its orientation applied; errors name the file.
foundation::Result<imaging::Image> readImage(const std::filesystem::path& file);
// The photo scaled to `width` pixels wide (height kept in proportion), premultiplied RGBA8.
foundation::Result<imaging::Image> readThumbnail(const std::filesystem::path& file, int width);

// What a written file is: a photo (any format; JPEG and lossy WebP at `quality`, 0..1) or a LUT
// image, whose colours must survive exactly (PNG, TIFF, or lossless WebP; JPEG is refused).
struct WriteOptions {
  bool lut = false;
  double quality = 0.9;
  const imaging::ImageMetadata* metadata = nullptr;  // copied into the file where it can hold it
};

// Writes the image in the format its name's extension says (.png, .jpg / .jpeg, .tif / .tiff,
// .webp), atomically; any other name is refused before anything is written.
foundation::Status writeImage(const std::filesystem::path& file, const imaging::Image& image,
                              const WriteOptions& options = {});
// The refusal writeImage would give for this name, checked before any work is done.
foundation::Status checkOutputName(const std::filesystem::path& file, bool lut);

}  // namespace lut
