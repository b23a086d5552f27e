#pragma once
// Internal helpers shared by the decoders, whichever library reads the picture. Not part of the
// imaging library's public face.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "imaging/Image.h"

namespace imaging::detail {

// The refusal for a width x height picture over decodePixelLimit(), or nullopt within it.
std::optional<std::string> overPixelLimit(const std::string& what, std::uint64_t width, std::uint64_t height);

// c * a / 255 rounded exactly, for 8-bit c and a: a straight channel premultiplied by its alpha.
inline std::uint8_t premultipliedChannel(unsigned c, unsigned a) {
  unsigned t = c * a + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Converts opaque `pixels` from the colour profile `icc` to sRGB in place: an RGB profile with
// lcms2, any other through the heavy codecs. A profile that cannot be used leaves the pixels as
// they are (false).
bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc);

// `scale` when finite and positive, else 1.
double validScale(double scale);

}  // namespace imaging::detail
