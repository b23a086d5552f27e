#pragma once
// A photo file's own metadata (EXIF, IPTC, XMP) through exiv2, which lives in a module of its
// own beside the platform libraries (libvelora_photos_metadata.so), loaded the first time a
// program reads or copies such metadata: a program that never does (a camera window, a --help,
// the widget extension) never loads exiv2. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace photos {

// `jpeg` with the EXIF, IPTC and XMP of the photo file `original`, its orientation reset to
// upright (the pixels of `jpeg` are already turned). An Error before imaging::start(), when the
// module cannot be loaded, or when either file's metadata cannot be read or written.
VELORA_EXPORT foundation::Result<std::vector<std::uint8_t>> jpegWithMetadataOf(const std::filesystem::path& original,
                                                                               std::span<const std::uint8_t> jpeg);

namespace detail {

// The fields of a photo's metadata that import reads, as the file holds them (Metadata.h
// makes dates and flags of them); empty when the file has no such field.
struct MetadataFields {
  std::string dateTimeOriginal, offsetTimeOriginal;  // Exif.Photo.DateTimeOriginal, OffsetTimeOriginal
  std::string dateTime, offsetTime;                  // Exif.Image.DateTime, Exif.Photo.OffsetTime
  std::vector<std::string> cameraNames;              // lens model and make, camera make and model
  std::optional<std::pair<int, int>> exposureTime;   // Exif.Photo.ExposureTime as a fraction
  std::string xmpCreateDate;                         // Xmp.xmp.CreateDate
  bool depthXmp = false;                             // any GDepth, apdi or depthData XMP property
};

struct MetadataModule {
  // The fields of the JPEG, PNG, TIFF, WebP or HEIF picture in `bytes`; none for any other
  // container or a file whose metadata cannot be read.
  std::optional<MetadataFields> (*read)(std::span<const std::uint8_t> bytes);
  // As jpegWithMetadataOf; the Error says what could not be read or written.
  foundation::Result<std::vector<std::uint8_t>> (*jpegWithMetadataOf)(const std::filesystem::path& original,
                                                                      std::span<const std::uint8_t> jpeg);
};

// The module. The first call after imaging::start() loads it and sets exiv2 up with the image
// library's options (thread-safe: one caller loads, the others wait for it); every later call
// gives the same module or the same Error. Exported for the import library.
VELORA_EXPORT foundation::Result<const MetadataModule*> metadataModule();

// The module's one entry point, by this name: sets exiv2 up (its XMP parser, the depth
// namespaces, HEIF support, its log output unless `libraryWarnings`) and gives the module.
using MetadataModuleEntry = const MetadataModule* (*)(bool libraryWarnings);
inline constexpr const char* kMetadataModuleEntry = "velora_photos_metadata_module";
inline constexpr const char* kMetadataModuleFile = "libvelora_photos_metadata.so";

}  // namespace detail
}  // namespace photos
