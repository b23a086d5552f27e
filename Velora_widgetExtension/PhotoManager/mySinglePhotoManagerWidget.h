#pragma once
// mySinglePhotoManagerWidget: the widget extension's one door to the photo library. It picks
// and loads photos for the main widget (hour refresh) and the predictive widget (predictive
// batch) and keeps the results in its fields, which the providers read after each call.
//
// One process-wide instance through shared() (safe against concurrent first use, lives as
// long as the process); a fresh one through the constructor (the runtime's "init").
// Every operation runs synchronously on the caller's thread. Each kind of refresh works once
// per instance: its busy flag is raised by the one refresh that works and never cleared. A
// refresh that starts while the working one of its kind is still running waits for it, so
// every caller reads that refresh's result once its own call returns, and never a field
// being written. The fields have no lock of their own: the refreshes write them, and callers
// read them after the refresh they called has returned.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Image.h"
#include "photos/PHAsset.h"
#include "photos/PHAssetCollection.h"
#include "photos/PHFetchResult.h"

class mySinglePhotoManagerWidget : public foundation::Object {
 public:
  static const std::shared_ptr<mySinglePhotoManagerWidget>& shared();
  mySinglePhotoManagerWidget();

  // The stored fields, in declaration order, with their initial values.
  const long limiteImg = 1000;                                // equal to the fetch limit; nothing reads it
  photos::PHFetchResult<photos::PHAsset> myAssetsCameraRoll;  // last generic refresh's fetch
  imaging::Image lastPhoto;                                   // the main widget's photo; the empty image at first
  std::string myIdentifierPhotoSelected;                      // lastPhoto's localIdentifier
  std::atomic<bool> myBoolIsWorking{false};                   // hour refresh started
  int myWidgetType = 0;                                       // nothing reads or changes it
  std::string title;
  std::string body;
  bool bodyVisible = true;
  float relevance = 80;
  std::vector<imaging::Image> myArrMultipleImages;      // predictive batch, in pick order
  std::vector<std::string> myArrMultippleLocalID;       // their identifiers, same order
  std::vector<std::string> myArrMultipleFiltersName;    // four LUT names after a batch
  std::vector<imaging::Image> arrImagesFiltrate;        // the predictive widget's cache (its provider owns its use)
  std::atomic<bool> myBoolIsWorkingPredictive{false};   // predictive batch started
  std::map<std::string, std::string> myDictURLParsato;  // last deep link parsed

  // Fills the single-photo fields for the theme of the current hour, once per instance;
  // later calls log "return working" and change nothing (waiting first for a refresh still
  // running on another thread).
  void metodoRefreshForHour();
  // A random large photo of the newest 1000 images, loaded at 612 x 612, with the generic texts.
  void metodoGenericWidget();
  // The smart-album refresh of `subtype` (210, 212, 215); the generic refresh decides the photo.
  void metodoSmartAlbumWidget(int subtype);
  // Up to three random large photos at 256 x 256 and four LUT names, once per instance;
  // later calls as for metodoRefreshForHour.
  void metodoPredictiveBatch();

  // The asset's image at side x side pixels (aspect fit, fast resize), or the empty image.
  imaging::Image metodoRequestImage(const std::shared_ptr<photos::PHAsset>& asset, int side);
  // A random asset with a side above 2999 pixels, else a random asset, else an empty asset.
  std::shared_ptr<photos::PHAsset> metodoPickLargeAsset(const photos::PHFetchResult<photos::PHAsset>& assets);
  // The localized "Enhanced" or "Filtered", at random.
  std::string metodoRandomTitle();

  // Parses a deep link ("Velora://" + id + "_" + filter + "_" + index) into "localIdentifier",
  // "filter" and "imageIndex". Fewer than three parts give the empty dictionary and leave
  // myDictURLParsato as it was; a parse that succeeds is stored there.
  std::map<std::string, std::string> metodoPulisciURL(const std::string& stringaURL);

  std::string className() const override { return "mySinglePhotoManagerWidget"; }

 private:
  void refreshForHour() REQUIRES(hourRefreshMutex_);
  void predictiveBatch() REQUIRES(predictiveBatchMutex_);
  photos::PHFetchResult<photos::PHAsset> fetchNewestImages();
  void searchSmartAlbums(const photos::PHFetchResult<photos::PHAssetCollection>& collections);

  // Held by the working refresh of each kind for as long as it runs, and taken by every later
  // call before it looks at the busy flag.
  foundation::Mutex hourRefreshMutex_;
  foundation::Mutex predictiveBatchMutex_;
};
