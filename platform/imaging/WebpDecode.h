#pragma once
// The direct WebP path of the decoders (internal): libwebp straight into the image's pixels.
// Each function gives nullopt when the input is not a WebP it decodes (not a WebP, an animation,
// an ICC profile or an EXIF block: the caller then decodes through libvips). Otherwise the
// image, fitted as the options say, or an Error naming `what`.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "imaging/Codecs.h"

namespace imaging::detail {

std::optional<foundation::Result<Image>> decodePlainWebp(std::span<const std::uint8_t> bytes, const std::string& what,
                                                         DecodeOptions options);
std::optional<foundation::Result<ImageHeader>> readPlainWebpHeader(std::span<const std::uint8_t> bytes,
                                                                   const std::string& what);

}  // namespace imaging::detail
