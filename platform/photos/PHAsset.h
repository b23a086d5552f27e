#pragma once
// PHAsset: one photo or video of the library, and the asset fetches. Immutable; shared
// between threads through std::shared_ptr.
//
// Fetches read the current library (PHPhotoLibrary) synchronously on the calling thread.
// Status 3 sees every asset, status 4 only the assets picked for limited access, every other
// status (and a missing library) gets an empty result. Without sort descriptors results
// are newest first.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "foundation/Export.h"
#include "foundation/Object.h"
#include "photos/AssetRecord.h"
#include "photos/PHFetchOptions.h"
#include "photos/PHFetchResult.h"

namespace photos {

class PHAssetCollection;

class VELORA_EXPORT PHAsset : public foundation::Object {
 public:
  // An empty asset: no identifier, size 0 x 0, no file; image requests deliver nothing.
  PHAsset() = default;
  explicit PHAsset(AssetRecord record) : record_(std::move(record)) {}

  const std::string& localIdentifier() const { return record_.localIdentifier; }
  long pixelWidth() const { return record_.pixelWidth; }
  long pixelHeight() const { return record_.pixelHeight; }
  int mediaType() const { return record_.mediaType; }
  std::optional<foundation::Date> creationDate() const { return record_.creationDate; }
  double duration() const { return record_.duration; }
  // Where the library keeps the asset's files (for the image manager and the tools).
  const AssetRecord& record() const { return record_; }

  std::string className() const override { return "PHAsset"; }
  // "<PHAsset ID mediaType=1 4000x3000 2026-05-01 10:00:00 +0000>"
  std::string description() const override;

  static PHFetchResult<PHAsset> fetchAssetsWithOptions(const PHFetchOptions& options = {});
  static PHFetchResult<PHAsset> fetchAssetsWithMediaType(int mediaType, const PHFetchOptions& options = {});
  // fetchAssetsWithMediaType(mediaType, options).count(), counted by the index without
  // making the assets: for views that show only how many there are.
  static std::size_t countAssetsWithMediaType(int mediaType, const PHFetchOptions& options = {});
  // Assets with these identifiers, in the options' order (newest first without one).
  static PHFetchResult<PHAsset> fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                                const PHFetchOptions& options = {});
  static PHFetchResult<PHAsset> fetchAssetsInAssetCollection(const PHAssetCollection& collection,
                                                             const PHFetchOptions& options = {});

 private:
  AssetRecord record_;
};

// The textual form of an asset list in log lines: "[<PHAsset ...>, ...]", at most ten spelled out.
VELORA_EXPORT std::string describe(const std::vector<std::shared_ptr<PHAsset>>& assets);

}  // namespace photos
