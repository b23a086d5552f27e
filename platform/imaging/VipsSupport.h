#pragma once
// Internal helpers shared by the codec files: ownership of libvips images and the text of the
// last libvips error. Not part of the imaging library's public face.
#include <vips/vips.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "imaging/Image.h"

namespace imaging::detail {

struct VipsObjectUnref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
using VipsImagePtr = std::unique_ptr<VipsImage, VipsObjectUnref>;
using VipsSourcePtr = std::unique_ptr<VipsSource, VipsObjectUnref>;

// The picture in `file` opened lazily (header only, pixels on demand, top to bottom) with its
// format's own loader; null, with libvips' error recorded, when it is in none of the formats
// decoded here or cannot be opened. The file's name is never parsed for loader options.
VipsImagePtr openImageFile(const std::filesystem::path& file);

// Takes (and clears) libvips' error text as one line; `fallback` when libvips recorded none;
// checkStarted()'s message before the image library was started.
std::string takeVipsError(const char* fallback = "libvips gave no reason");

// The refusal for a width x height picture over decodePixelLimit(), or nullopt within it.
std::optional<std::string> overPixelLimit(const std::string& what, std::uint64_t width, std::uint64_t height);

// c * a / 255 rounded exactly, for 8-bit c and a: a straight channel premultiplied by its alpha.
inline std::uint8_t premultipliedChannel(unsigned c, unsigned a) {
  unsigned t = c * a + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Converts opaque `pixels` from the colour profile `icc` to sRGB in place, with libvips' ICC
// transform. A profile that cannot be used leaves the pixels as they are (false).
bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc);

// `scale` when finite and positive, else 1.
double validScale(double scale);

}  // namespace imaging::detail
