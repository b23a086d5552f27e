#pragma once
// What the predictive widget's tests share: the widget bundle as the main bundle (its looks
// and strings), UTC as the local zone, English texts, a library of the wanted authorization
// status made current, and a batch put straight on the process-wide photo manager.
//
// The manager fetches its predictive batch once per process; a batch set here with the busy
// flag raised is what every later build reads, so a case chooses its own photos, identifiers
// and look names without a fetch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "Intents/FiltersConfigurationIntent.h"
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/Clock.h"
#include "foundation/Locale.h"
#include "imaging/Image.h"
#include "photos/LibraryFixture.h"
#include "photos/PHPhotoLibrary.h"

namespace predictivetest {

// VELORA_WIDGET_BUNDLE, when set, names a bundle made by another build (a sanitizer build
// that does not run the asset tool uses the plain build's).
inline void useWidgetBundleAndUtc() {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  foundation::Locale::setPreferredLanguages({"en-US"});
  const char* given = std::getenv("VELORA_WIDGET_BUNDLE");
  foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(given && *given ? given : WIDGET_BUNDLE));
}

// A small photo of one colour; distinct shades give distinct photos.
inline imaging::Image solidPhoto(std::uint8_t shade, int width = 16, int height = 12) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels->row(y);
    for (int x = 0; x < width; ++x) {
      row[x * 4 + 0] = shade;
      row[x * 4 + 1] = static_cast<std::uint8_t>(255 - shade);
      row[x * 4 + 2] = static_cast<std::uint8_t>(shade / 2);
      row[x * 4 + 3] = 255;
    }
  }
  return imaging::UIImage::withPixels(pixels);
}

// Puts the batch on the shared manager as if it had been fetched, and empties the cache.
inline void setBatch(std::vector<imaging::Image> photos, std::vector<std::string> ids,
                     std::vector<std::string> filters) {
  const auto& manager = mySinglePhotoManagerWidget::shared();
  manager->myBoolIsWorkingPredictive = true;
  manager->myArrMultipleImages = std::move(photos);
  manager->myArrMultippleLocalID = std::move(ids);
  manager->myArrMultipleFiltersName = std::move(filters);
  manager->arrImagesFiltrate.clear();
}

inline std::shared_ptr<FiltersConfigurationIntent> slots(std::optional<std::int64_t> parameter) {
  auto intent = FiltersConfigurationIntent::init();
  if (parameter) intent->setParameter(foundation::NSNumber::numberWithInteger(*parameter));
  return intent;
}

// An empty library with `status`, current while it lives.
class StatusLibrary {
 public:
  explicit StatusLibrary(int status) {
    built_ = fixture::buildLibrary(folder_, {}, status);
    photos::PHPhotoLibrary::setLibraryPath(built_.library->folder());
  }
  ~StatusLibrary() { photos::PHPhotoLibrary::setLibraryPath({}); }
  void setStatus(int status) { ASSERT_TRUE(built_.library->setAuthorizationStatus(status)); }

 private:
  fixture::TempFolder folder_;
  fixture::Built built_;
};

// Runs every clear task still pending (steps the clock well past them) and returns to the
// system clock, so one case's cache never leaks into the next.
inline void drainMainQueue() {
  foundation::Clock::set(foundation::Clock::now());
  dispatch::MainLoop::runFor(60);
  dispatch::MainLoop::runUntilIdle();
  foundation::Clock::useSystem();
}

}  // namespace predictivetest
