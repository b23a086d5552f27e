#pragma once
// AssetRecord: what the library's index holds for one photo or video.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Date.h"

namespace photos {

enum PHAssetMediaType : int {
  PHAssetMediaTypeUnknown = 0,
  PHAssetMediaTypeImage = 1,
  PHAssetMediaTypeVideo = 2,
};

// Smart-album subtypes the library classifies at import.
enum PHAssetCollectionSubtype : int {
  PHAssetCollectionSubtypeSmartAlbumSelfPortraits = 210,
  PHAssetCollectionSubtypeSmartAlbumDepthEffect = 212,
  PHAssetCollectionSubtypeSmartAlbumLongExposures = 215,
};
enum PHAssetCollectionType : int {
  PHAssetCollectionTypeAlbum = 1,
  PHAssetCollectionTypeSmartAlbum = 2,
};

struct AssetRecord {
  std::string localIdentifier;  // "UUID/L0/001", derived from the file's bytes
  int mediaType = PHAssetMediaTypeUnknown;
  long pixelWidth = 0;  // full size, after EXIF orientation
  long pixelHeight = 0;
  std::optional<foundation::Date> creationDate;
  double duration = 0;       // seconds; videos only
  std::string originalPath;  // absolute path of the file (bytes as the file system has them)
  std::int64_t fileSize = 0;
  std::int64_t fileModified = 0;  // mtime, nanoseconds since 1970
  std::string derivativePath;     // absolute; empty when the asset has none (videos)
  long derivativeWidth = 0;
  long derivativeHeight = 0;
};

}  // namespace photos
