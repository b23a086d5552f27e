#pragma once
// PHAssetCollection: a smart album (type 2) of the library: 210 self-portraits, 212 depth
// effect, 215 long exposure. Every smart album exists, possibly empty, for callers with
// access (status 3 or 4); others get no collections.
#include <string>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "photos/AssetRecord.h"
#include "photos/PHFetchOptions.h"
#include "photos/PHFetchResult.h"

namespace photos {

class VELORA_EXPORT PHAssetCollection : public foundation::Object {
 public:
  PHAssetCollection(int type, int subtype) : type_(type), subtype_(subtype) {}

  int assetCollectionType() const { return type_; }
  int assetCollectionSubtype() const { return subtype_; }
  // "Selfies", "Portrait", "Long Exposure".
  std::string localizedTitle() const;
  std::string localIdentifier() const;

  std::string className() const override { return "PHAssetCollection"; }
  std::string description() const override;

  // The smart albums of `subtype` (type 2 only; options are accepted and not needed).
  static PHFetchResult<PHAssetCollection> fetchAssetCollectionsWithType(int type, int subtype,
                                                                        const PHFetchOptions& options = {});
  // Whether the library keeps a smart album of this subtype.
  static bool isKnownSmartAlbum(int subtype);

 private:
  int type_;
  int subtype_;
};

}  // namespace photos
