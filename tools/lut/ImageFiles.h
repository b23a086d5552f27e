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
// Decodes an image file; errors name the file.
foundation::Result<imaging::Image> readImage(const std::filesystem::path& file);
// The photo scaled to `width` pixels wide (height kept in proportion), premultiplied RGBA8.
foundation::Result<imaging::Image> readThumbnail(const std::filesystem::path& file, int width);
// Writes PNG, or JPEG for a .jpg / .jpeg name (quality 0.85), atomically.
foundation::Status writeImage(const std::filesystem::path& file, const imaging::Image& image);

}  // namespace lut
