// The predictive batch: up to three random large photos at 256 x 256 and four LUT names.
#include "LUTFilter/CIFilterLut.h"
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "foundation/Log.h"
#include "foundation/Random.h"

void mySinglePhotoManagerWidget::metodoPredictiveBatch() {
  foundation::MutexLock lock(predictiveBatchMutex_);
  if (myBoolIsWorkingPredictive.exchange(true)) {
    foundation::logLine("return working");
    return;
  }
  predictiveBatch();
}

void mySinglePhotoManagerWidget::predictiveBatch() {
  auto assets = fetchNewestImages();
  // With two images or fewer both lists are emptied, but myArrMultipleFiltersName stays as it was.
  if (assets.count() <= 2) {
    myArrMultipleImages.clear();
    myArrMultippleLocalID.clear();
    return;
  }
  std::vector<std::shared_ptr<photos::PHAsset>> shuffled = assets.objects();
  foundation::Random::shared().shuffle(shuffled);
  std::vector<std::shared_ptr<photos::PHAsset>> collected;
  // One long side is enough: 3000 x 2000 is taken, 2999 x 2999 is not. Smaller photos never fill
  // the gap, so fewer than three, even none, may be collected.
  for (const auto& asset : shuffled) {
    if (collected.size() == 3) break;
    if (asset->pixelWidth() > 2999 || asset->pixelHeight() > 2999) collected.push_back(asset);
  }
  foundation::logLine("Array of Asset", photos::describe(collected));
  // Both lists grow in the same step, which keeps image k and identifier k on the same asset.
  for (const auto& asset : collected) {
    myArrMultipleImages.push_back(metodoRequestImage(asset, 256));
    myArrMultippleLocalID.push_back(asset->localIdentifier());
  }
  std::vector<std::string> names = CIFilterLut::shared()->metodoShuffledFilterNames();
  // The check makes resize only shorten the list; without it, fewer than four names would be
  // padded with empty ones.
  if (names.size() > 4) names.resize(4);
  myArrMultipleFiltersName = names;
}
