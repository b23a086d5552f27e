#pragma once
// Internal helpers shared by the decoders, whichever library reads the picture. Not part of the
// imaging library's public face.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/Export.h"
#include "imaging/Image.h"

namespace imaging::detail {

// The refusal for a width x height picture over decodePixelLimit(), or nullopt within it.
VELORA_EXPORT std::optional<std::string> overPixelLimit(const std::string& what, std::uint64_t width,
                                                        std::uint64_t height);

// c * a / 255 rounded exactly, for 8-bit c and a: a straight channel premultiplied by its alpha.
inline std::uint8_t premultipliedChannel(unsigned c, unsigned a) {
  unsigned t = c * a + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Premultiplies `count` straight RGBA8 pixels in place.
inline void premultiplyPixels(std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    p[0] = premultipliedChannel(p[0], a);
    p[1] = premultipliedChannel(p[1], a);
    p[2] = premultipliedChannel(p[2], a);
  }
}

// Converts opaque `pixels` from the colour profile `icc` to sRGB in place: an RGB profile with
// lcms2, any other through the heavy codecs. A profile that cannot be used leaves the pixels as
// they are (false).
bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc);

// `scale` when finite and positive, else 1.
VELORA_EXPORT double validScale(double scale);

}  // namespace imaging::detail
