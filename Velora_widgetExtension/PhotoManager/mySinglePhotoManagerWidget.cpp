// The manager's instance and its photo helpers: image requests, the large-photo pick, titles;
// and the deep-link parse that keeps its last result.
#include "PhotoManager/mySinglePhotoManagerWidget.h"

#include "PhotoManager/DeepLink.h"
#include "foundation/Bundle.h"
#include "foundation/Random.h"
#include "photos/PHImageManager.h"

const std::shared_ptr<mySinglePhotoManagerWidget>& mySinglePhotoManagerWidget::shared() {
  // A function-local static is initialized once even when several threads arrive together, and the
  // returned reference stays valid while the static lives.
  static const std::shared_ptr<mySinglePhotoManagerWidget> instance = std::make_shared<mySinglePhotoManagerWidget>();
  return instance;
}

mySinglePhotoManagerWidget::mySinglePhotoManagerWidget() : lastPhoto(imaging::UIImage::empty()) {}

imaging::Image mySinglePhotoManagerWidget::metodoRequestImage(const std::shared_ptr<photos::PHAsset>& asset, int side) {
  // The fallback result: it is returned unchanged when there is no asset or no image is delivered.
  imaging::Image holder = imaging::UIImage::empty();
  if (!asset) return holder;
  photos::PHImageRequestOptions options;
  options.setDeliveryMode(photos::PHImageRequestOptionsDeliveryModeHighQualityFormat);
  // The callback writes to a local through a reference, so the request has to finish before this
  // method returns. An asynchronous request could write to holder after its lifetime ended.
  options.setSynchronous(true);
  options.setResizeMode(photos::PHImageRequestOptionsResizeModeFast);
  auto manager = std::make_shared<photos::PHCachingImageManager>();
  manager->requestImageForAsset(*asset, imaging::Size{static_cast<double>(side), static_cast<double>(side)},
                                photos::PHImageContentModeAspectFit, options, [&holder](const imaging::Image& image) {
                                  // A null delivery is skipped, so it cannot replace the empty
                                  // image or an earlier result.
                                  if (image) holder = image;
                                });
  return holder;
}

std::shared_ptr<photos::PHAsset> mySinglePhotoManagerWidget::metodoPickLargeAsset(
    const photos::PHFetchResult<photos::PHAsset>& assets) {
  std::vector<std::shared_ptr<photos::PHAsset>> shuffled = assets.objects();
  foundation::Random::shared().shuffle(shuffled);
  // Because the order is already random, taking the first match gives a random large asset without
  // building a second list.
  for (const auto& asset : shuffled)
    if (asset->pixelWidth() > 2999 || asset->pixelHeight() > 2999) return asset;
  // Reached when no side exceeds 2999; the first shuffled asset is then a random choice among all
  // of them.
  if (!shuffled.empty()) return shuffled.front();
  return std::make_shared<photos::PHAsset>();
}

std::string mySinglePhotoManagerWidget::metodoRandomTitle() {
  std::vector<std::string> titles = {foundation::NSLocalizedString("Enhanced"),
                                     foundation::NSLocalizedString("Filtered")};
  // The bound of 2 must match the number of titles in the list, so adding a title means changing
  // both.
  return titles[static_cast<std::size_t>(foundation::Random::shared().below(2))];
}

std::map<std::string, std::string> mySinglePhotoManagerWidget::metodoPulisciURL(const std::string& stringaURL) {
  auto parsed = parseDeepLink(stringaURL);
  // An empty result means the link had too few parts, so the last good parse is kept while the
  // caller still receives the empty dictionary.
  if (!parsed.empty()) myDictURLParsato = parsed;
  return parsed;
}
