/*
 * Builds the entries that the host draws for the predictive widget. Snapshot and timeline requests
 * meet in one builder, which runs the photo manager's batch, colours the photos through a shared
 * cache and stamps the entry with the time and the access state. The builder holds one mutex from
 * the batch run until the entry has its own lists, so overlapping requests take turns. The
 * placeholder, and a snapshot without access, bypass the batch and the cache.
 */
#include "PredictiveWidget/PredictiveProvider.h"

#include <string>
#include <vector>

#include "LUTFilter/CIFilterLut.h"
#include "PhotoManager/Authorization.h"
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "dispatch/Queue.h"
#include "foundation/Calendar.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "photos/PHPhotoLibrary.h"

namespace {

// Guards the photo manager's cache and the batch fields while a build reads them; the
// main-queue clear task takes it too.
foundation::Mutex& cacheMutex() {
  // A function-local static is constructed once, on first use, even when several threads arrive
  // together, so all callers lock the same mutex.
  static foundation::Mutex instance;
  return instance;
}

// The shared photo manager, for its cache and batch fields: reached only with cacheMutex() held.
mySinglePhotoManagerWidget& lockedManager() REQUIRES(cacheMutex()) { return *mySinglePhotoManagerWidget::shared(); }

void scheduleCacheClear() {
  // The task captures nothing and finds the manager again when it runs. If a build still holds the
  // mutex by then, the clear waits for it to finish.
  dispatch::Queue::main()->after(PredictiveProvider::kCacheSeconds, [] {
    foundation::MutexLock lock(cacheMutex());
    lockedManager().arrImagesFiltrate.clear();
  });
}

foundation::Date addingMinutes(foundation::Date date, int minutes) {
  auto moved = foundation::Calendar::current().adding(foundation::CalendarComponent::minute, minutes, date);
  // When the calendar yields no date, plain seconds are used: 32 minutes become 1920 seconds.
  return moved ? *moved : date.addingSeconds(60.0 * minutes);
}

bool accessGranted() { return readAuthorizationStatus() == photos::PHAuthorizationStatusAuthorized; }

}  // namespace

std::int64_t PredictiveProvider::metodoNumeroFiltri(const std::shared_ptr<FiltersConfigurationIntent>& configuration) {
  std::optional<foundation::NSNumber> parameter = configuration ? configuration->parameter() : std::nullopt;
  // A null configuration and one without a parameter both end up at 3. A set value is passed on as
  // it is, with no range check, so zero or a negative number reaches the entry.
  const std::int64_t slots = parameter ? parameter->integerValue() : kDefaultSlots;
  foundation::logLine("LOG");
  foundation::logLine("value numFilter =", (parameter ? "Optional(" + parameter->description() + ")" : "nil") + ")");
  return slots;
}

PredictiveEntry PredictiveProvider::metodoCreaEntry(const std::shared_ptr<FiltersConfigurationIntent>& configuration) {
  PredictiveEntry entry;
  {
    foundation::MutexLock lock(cacheMutex());
    mySinglePhotoManagerWidget& manager = lockedManager();
    manager.metodoPredictiveBatch();
    const std::vector<imaging::Image> photos = manager.myArrMultipleImages;
    entry.arrIds = manager.myArrMultippleLocalID;
    entry.arrFilters = manager.myArrMultipleFiltersName;
    entry.numeroFiltri = metodoNumeroFiltri(configuration);

    std::vector<imaging::Image>& cache = manager.arrImagesFiltrate;
    if (cache.empty()) {
      foundation::logLine("filtrate diverso da 4");
      // Scheduled before any colouring, so the 20 seconds count from the start of the filling.
      scheduleCacheClear();
      const auto& filter = CIFilterLut::shared();
      for (std::size_t i = 0; i < photos.size(); ++i) {
        // A photo needs both an identifier and a look name. With 4 photos but 3 names, index 3 is
        // skipped and the cache ends with 3 images.
        if (i >= entry.arrIds.size() || i >= entry.arrFilters.size()) continue;
        foundation::logLine("for index:", static_cast<long>(i));
        if (cache.size() < photos.size()) {
          imaging::Image coloured = filter->metodoFiltroSemplice(entry.arrFilters[i], photos[i]);
          // A failed colouring still takes up a position. If photo 1 of 3 fails, photo 2 stays at
          // index 2, in line with its identifier and look name.
          cache.push_back(coloured ? coloured : imaging::UIImage::empty());
        }
      }
    }
    // Assigned while the mutex is still held, because the clear task may empty the cache as soon
    // as it is released.
    entry.arrImages = cache;
  }
  const foundation::Date now = foundation::Clock::now();
  // Adding zero hours leaves the time unchanged. The clock is read after the colouring, so a slow
  // build does not shorten the wait until the reload.
  auto date = foundation::Calendar::current().adding(foundation::CalendarComponent::hour, 0, now);
  entry.date = date ? *date : now;
  entry.myBoolAutorizzazione = accessGranted();
  return entry;
}

PredictiveEntry PredictiveProvider::placeholder(const widgets::Context&) const {
  PredictiveEntry entry;
  entry.date = foundation::Clock::now();
  entry.numeroFiltri = kDefaultSlots;
  entry.arrImages = {imaging::UIImage::empty(), imaging::UIImage::empty(), imaging::UIImage::empty()};
  entry.myBoolAutorizzazione = true;
  return entry;
}

void PredictiveProvider::getSnapshot(std::shared_ptr<FiltersConfigurationIntent> configuration, const widgets::Context&,
                                     std::function<void(PredictiveEntry)> completion) const {
  mySinglePhotoManagerWidget::shared();
  if (accessGranted()) {
    completion(metodoCreaEntry(configuration));
    return;
  }
  PredictiveEntry fallback;
  fallback.date = foundation::Clock::now();
  fallback.numeroFiltri = metodoNumeroFiltri(configuration);
  fallback.arrImages = {imaging::UIImage::empty()};
  fallback.myBoolAutorizzazione = true;
  completion(std::move(fallback));
}

void PredictiveProvider::getTimeline(std::shared_ptr<FiltersConfigurationIntent> configuration, const widgets::Context&,
                                     std::function<void(widgets::Timeline<PredictiveEntry>)> completion) const {
  PredictiveEntry entry = metodoCreaEntry(configuration);
  // Worked out before the entry is moved into the timeline, since its date must not be read after
  // the move.
  const foundation::Date reload = addingMinutes(entry.date, kReloadMinutes);
  completion(widgets::Timeline<PredictiveEntry>({std::move(entry)}, widgets::TimelineReloadPolicy::after(reload)));
}
