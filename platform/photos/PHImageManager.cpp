/*
 * Chooses which of an asset's files to decode and at what size, then hands the picture to the
 * caller's handler. A request draws its number from a counter shared by all managers, load() picks
 * the file, and the handler gets the outcome, null included. The request options have no
 * influence.
 */
#include "photos/PHImageManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/Log.h"
#include "photos/Decode.h"
#include "photos/PHAsset.h"

namespace photos {

namespace {

std::atomic<int> nextRequest{1};

// The fitted size of a width x height picture in the target, never above the picture.
std::pair<double, double> fitted(double width, double height, imaging::Size target, int contentMode) {
  // For 4000 x 3000 in a 400 x 400 target the scales are 0.1 and 0.133: fit gives 400 x 300, fill
  // 533 x 400. The cap at 1 prevents enlarging, and very thin pictures keep at least one pixel per
  // side.
  double sx = target.width / width;
  double sy = target.height / height;
  double scale = contentMode == PHImageContentModeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
  scale = std::min(scale, 1.0);
  return {std::max(1.0, std::round(width * scale)), std::max(1.0, std::round(height * scale))};
}

imaging::Image load(const PHAsset& asset, imaging::Size target, int contentMode) {
  const AssetRecord& record = asset.record();
  if (record.mediaType != PHAssetMediaTypeImage || record.originalPath.empty()) return nullptr;
  // One negative side is enough to mean full size; otherwise a side below 1 yields no image.
  bool maximum = target.width < 0 || target.height < 0;
  if (!maximum && (target.width < 1 || target.height < 1)) return nullptr;

  int width = 0;
  int height = 0;
  if (!maximum) {
    // fitted() divides by these dimensions, so a recorded 0 is raised to 1.
    auto [w, h] = fitted(static_cast<double>(std::max(1L, record.pixelWidth)),
                         static_cast<double>(std::max(1L, record.pixelHeight)), target, contentMode);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    // The derivative serves every request it can hold without enlarging.
    if (!record.derivativePath.empty() && width <= record.derivativeWidth && height <= record.derivativeHeight) {
      auto image = decodeFitted(record.derivativePath, width, height);
      if (image) return *image;  // a damaged derivative falls back to the original
    }
  }
  auto image = decodeFitted(record.originalPath, width, height);
  if (!image) {
    foundation::Log::diagnostic("photos: no image for " + record.localIdentifier + ": " + image.error().message);
    return nullptr;
  }
  return *image;
}

}  // namespace

const std::shared_ptr<PHImageManager>& PHImageManager::defaultManager() {
  static const std::shared_ptr<PHImageManager> manager = std::make_shared<PHImageManager>();
  return manager;
}

PHImageRequestID PHImageManager::requestImageForAsset(const PHAsset& asset, imaging::Size targetSize, int contentMode,
                                                      const PHImageRequestOptions&,
                                                      const PHImageResultHandler& resultHandler) {
  PHImageRequestID request = nextRequest++;
  imaging::Image image = load(asset, targetSize, contentMode);
  // The handler runs before the caller has the request number, so it cannot rely on it.
  if (resultHandler) resultHandler(image);
  return request;
}

}  // namespace photos
