// The single-photo refreshes: the hour refresh with its themes, the generic refresh and the
// smart-album refresh.
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "foundation/Bundle.h"
#include "foundation/Calendar.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Random.h"

using foundation::logLine;

// Both the generic refresh and the predictive batch draw from this fetch. The sort is descending
// and the limit is 1000, so an image older than the newest 1000 can't be picked from it.
photos::PHFetchResult<photos::PHAsset> mySinglePhotoManagerWidget::fetchNewestImages() {
  photos::PHFetchOptions options;
  options.setSortDescriptors({photos::NSSortDescriptor::sortDescriptorWithKey("creationDate", false)});
  options.setPredicate(photos::NSPredicate::predicateWithFormat("mediaType == %d", {photos::PHAssetMediaTypeImage}));
  options.setFetchLimit(1000);
  return photos::PHAsset::fetchAssetsWithOptions(options);
}

void mySinglePhotoManagerWidget::metodoRefreshForHour() {
  foundation::MutexLock lock(hourRefreshMutex_);
  // The exchange raises the flag and returns its old value in one step. The first caller gets
  // false and goes on; a caller that waited on the lock gets true and leaves with the fields
  // already filled.
  if (myBoolIsWorking.exchange(true)) {
    logLine("return working");
    return;
  }
  refreshForHour();
}

void mySinglePhotoManagerWidget::refreshForHour() {
  // When the calendar gives no hour, -1 matches no case and the default branch runs the generic
  // refresh.
  int hour = foundation::Calendar::current().hour(foundation::Clock::now()).value_or(-1);
  switch (hour) {
    case 11:
      logLine("LAST SELFIE FILTERED - timeline");
      metodoSmartAlbumWidget(photos::PHAssetCollectionSubtypeSmartAlbumSelfPortraits);
      // The theme's texts and relevance must come after the album refresh, which ends in the
      // generic one and writes its own. At 11, relevance goes to 90 there and then to 110 here.
      title = metodoRandomTitle();
      body = "Selfie";
      relevance = 110;
      break;
    case 12:
    case 15:
    case 20:
      logLine("SOCIAL TIME - timeline");
      metodoGenericWidget();
      title = "Social Time";
      body = "Share";
      // The generic refresh returns before it sets this when the fetch is empty, so the theme sets
      // it itself.
      bodyVisible = true;
      relevance = 100;
      break;
    case 13:
      logLine("LAST PORTRAIT FILTERED - timeline");
      metodoSmartAlbumWidget(photos::PHAssetCollectionSubtypeSmartAlbumDepthEffect);
      title = metodoRandomTitle();
      body = "Portrait";
      relevance = 80;
      break;
    case 17:
      logLine("LAST LONG EXPOSURE FILTERED - timeline");
      metodoSmartAlbumWidget(photos::PHAssetCollectionSubtypeSmartAlbumLongExposures);
      title = metodoRandomTitle();
      body = "Long Exposure";
      relevance = 70;
      break;
    default:
      metodoGenericWidget();
      break;
  }
}

void mySinglePhotoManagerWidget::metodoGenericWidget() {
  logLine("metodo Generi Widget");
  // Set before the empty check, so 90 holds even without a photo, while title, body and
  // bodyVisible then keep their earlier values.
  relevance = 90;
  myAssetsCameraRoll = fetchNewestImages();
  if (myAssetsCameraRoll.count() == 0) {
    logLine("asset mancante set generic");
    // Photo and identifier are cleared together, so no identifier of an earlier photo is left
    // beside the empty image.
    lastPhoto = imaging::UIImage::empty();
    myIdentifierPhotoSelected = "";
    return;
  }
  auto asset = metodoPickLargeAsset(myAssetsCameraRoll);
  lastPhoto = metodoRequestImage(asset, 612);
  myIdentifierPhotoSelected = asset->localIdentifier();
  title = metodoRandomTitle();
  body = foundation::NSLocalizedString("Save");
  bodyVisible = true;
}

void mySinglePhotoManagerWidget::metodoSmartAlbumWidget(int subtype) {
  logLine("Metodo Selfie Widget");
  auto collections =
      photos::PHAssetCollection::fetchAssetCollectionsWithType(photos::PHAssetCollectionTypeSmartAlbum, subtype);
  logLine("album:", collections.description());
  searchSmartAlbums(collections);
  logLine("generic widget - post enumerate");
  metodoGenericWidget();
}

// The album search. An album of more than nine photos puts a random one of them in lastPhoto;
// a smaller album runs the generic refresh instead. The generic refresh that follows in
// metodoSmartAlbumWidget replaces that pick whenever the library holds an image, so the
// album's pick only stands in a library whose newest-images fetch is empty.
void mySinglePhotoManagerWidget::searchSmartAlbums(
    const photos::PHFetchResult<photos::PHAssetCollection>& collections) {
  // The block never touches its stop flag, so the walk covers every collection and a later album's
  // result replaces an earlier one's.
  collections.enumerateObjectsUsingBlock(
      [this](const std::shared_ptr<photos::PHAssetCollection>& collection, std::size_t, bool*) {
        logLine("Enumerate object");
        auto assets = photos::PHAsset::fetchAssetsInAssetCollection(*collection);
        // Nine assets take the generic path, ten reach the random pick. The return leaves only
        // this block, and the walk goes on with the next album. Past this check the shuffled list
        // can't be empty, so front() is valid.
        if (assets.count() <= 9) {
          metodoGenericWidget();
          return;
        }
        logLine("assets", assets.description());
        std::vector<std::shared_ptr<photos::PHAsset>> shuffled = assets.objects();
        foundation::Random::shared().shuffle(shuffled);
        lastPhoto = metodoRequestImage(shuffled.front(), 612);
        myIdentifierPhotoSelected = shuffled.front()->localIdentifier();
      });
}
