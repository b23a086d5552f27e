#pragma once
// What import reads from a photo's own metadata (EXIF, XMP, HEIF auxiliary images), with
// exiv2 and libheif, each in a module loaded on first need (MetadataFiles.h, MediaReaders.h).
// Internal to the library. No exception leaves these functions; a file whose metadata cannot
// be read simply has none, as has every file before imaging::start().
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/Date.h"
#include "foundation/Export.h"

namespace photos {

struct PhotoMetadata {
  std::optional<foundation::Date> dateTimeOriginal;  // Exif.Photo.DateTimeOriginal
  std::optional<foundation::Date> containerDate;     // Exif.Image.DateTime, Xmp.xmp.CreateDate
  bool frontCamera = false;                          // "front" in the lens or camera fields
  bool depth = false;                                // a depth map or depth XMP
  std::optional<double> exposureTime;                // seconds
};

VELORA_EXPORT PhotoMetadata readPhotoMetadata(std::span<const std::uint8_t> bytes);

// "YYYY:MM:DD HH:MM:SS" (EXIF) or ISO 8601 ("2026-05-01T10:00:00", optional offset or Z).
// Without an offset, `offset` (EXIF OffsetTime*, "+02:00") is used, else local time.
VELORA_EXPORT std::optional<foundation::Date> parseMetadataDate(const std::string& text,
                                                                const std::string& offset = "");

}  // namespace photos
