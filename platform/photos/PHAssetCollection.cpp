/*
 * Describes the smart albums from their subtype number alone and hands one out when a library is
 * open and the caller has access. The collection holds no assets;
 * PHAsset::fetchAssetsInAssetCollection uses its subtype to find them.
 */
#include "photos/PHAssetCollection.h"

#include <cstdio>

#include "foundation/Log.h"
#include "photos/Library.h"
#include "photos/PHPhotoLibrary.h"

namespace photos {

// Both the collection fetch and the asset fetch test against this list, so a new album must be
// added here as well as in localizedTitle.
bool PHAssetCollection::isKnownSmartAlbum(int subtype) {
  return subtype == PHAssetCollectionSubtypeSmartAlbumSelfPortraits ||
         subtype == PHAssetCollectionSubtypeSmartAlbumDepthEffect ||
         subtype == PHAssetCollectionSubtypeSmartAlbumLongExposures;
}

std::string PHAssetCollection::localizedTitle() const {
  switch (subtype_) {
    case PHAssetCollectionSubtypeSmartAlbumSelfPortraits:
      return "Selfies";
    case PHAssetCollectionSubtypeSmartAlbumDepthEffect:
      return "Portrait";
    case PHAssetCollectionSubtypeSmartAlbumLongExposures:
      return "Long Exposure";
    default:
      return "";
  }
}

std::string PHAssetCollection::localIdentifier() const {
  // Fixed per subtype, shaped like asset identifiers.
  char text[64];
  // Subtype 210 gives "00000000-0000-0000-0000-000000000210/L0/040", 43 characters. An int never
  // needs more than the 12 padded places, so the buffer holds any subtype.
  std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d/L0/040", subtype_);
  return text;
}

std::string PHAssetCollection::description() const {
  return "<PHAssetCollection " + localIdentifier() + " type=" + std::to_string(type_) +
         " subtype=" + std::to_string(subtype_) + " \"" + localizedTitle() + "\">";
}

PHFetchResult<PHAssetCollection> PHAssetCollection::fetchAssetCollectionsWithType(int type, int subtype,
                                                                                  const PHFetchOptions&) {
  if (type != PHAssetCollectionTypeSmartAlbum || !isKnownSmartAlbum(subtype)) return {};
  auto library = PHPhotoLibrary::currentLibrary();
  if (!library) return {};
  auto status = library->authorizationStatus();
  if (!status) foundation::Log::diagnostic("photos: " + status.error().message);
  // The error case is tested first, so *status is read only when there is a value.
  if (!status || (*status != 3 && *status != 4)) return {};
  return PHFetchResult<PHAssetCollection>({std::make_shared<PHAssetCollection>(type, subtype)});
}

}  // namespace photos
