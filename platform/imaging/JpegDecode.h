#pragma once
// The JPEG path of the decoders (internal): libjpeg-turbo on the calling thread, scaled in the
// DCT to the smallest size that still covers the fitted size, then area-averaged to it as the
// rows come, its EXIF orientation and colour profile applied to the result. Data cut short or
// corrupt is an Error: libjpeg's "corrupt data" warnings count as errors here.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "imaging/Codecs.h"

namespace imaging::detail {

// The image, or an Error naming `what`; nullopt for a JPEG this path leaves to libvips (CMYK).
std::optional<foundation::Result<Image>> decodeJpeg(std::span<const std::uint8_t> bytes, const std::string& what,
                                                    DecodeOptions options);

foundation::Result<ImageHeader> readJpegHeader(std::span<const std::uint8_t> bytes, const std::string& what);

// The EXIF orientation (1..8) an APP1 "Exif" segment's payload gives, 1 when it gives none.
int exifOrientation(std::span<const std::uint8_t> app1);

}  // namespace imaging::detail
