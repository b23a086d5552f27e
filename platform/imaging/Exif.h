#pragma once
// The little of EXIF the codecs read and write themselves (internal): the orientation a JPEG's
// EXIF segment gives, and the segment made true for a picture written upright. Everything else
// in the segment is kept byte for byte. Exported for their unit tests (tables of segments).
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/Export.h"

namespace imaging::detail {

// The EXIF orientation (1..8) an APP1 "Exif" segment's payload gives, 1 when it gives none.
VELORA_EXPORT int exifOrientation(std::span<const std::uint8_t> app1);

// The payload for a width x height picture whose pixels are as shown: the orientation set to 1
// and the pixel dimensions to width and height, where the segment has those tags (values are
// changed in place; no tag is added). A payload it cannot read comes back as it is.
VELORA_EXPORT std::vector<std::uint8_t> exifForUprightPicture(std::span<const std::uint8_t> app1, int width,
                                                              int height);

}  // namespace imaging::detail
