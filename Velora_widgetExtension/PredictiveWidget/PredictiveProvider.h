#pragma once
// PredictiveProvider: the predictive filters widget's intent timeline provider. Keeps no
// state of its own: the batch (photos, identifiers, look names) and the cache of coloured
// photos live on mySinglePhotoManagerWidget::shared(). Every request runs on the calling
// thread and calls its completion once before it returns; requests may overlap on several
// threads.
//
// The cache `arrImagesFiltrate` is filled by the first entry build that finds it empty, and
// emptied by a task on the main queue 20 seconds after that build began; builds that come in
// between reuse the coloured photos. Every access to the cache, and the batch the build reads,
// is serialised by one lock that the clear task takes too.
#include <cstdint>
#include <functional>
#include <memory>

#include "Intents/FiltersConfigurationIntent.h"
#include "PredictiveWidget/PredictiveEntry.h"
#include "widgets/Context.h"
#include "widgets/Timeline.h"

struct PredictiveProvider {
  using Entry = PredictiveEntry;
  using Intent = FiltersConfigurationIntent;

  static constexpr int kReloadMinutes = 32;
  static constexpr double kCacheSeconds = 20.0;
  static constexpr std::int64_t kDefaultSlots = 3;

  // Three empty images, no identifiers or looks, three slots, access granted.
  PredictiveEntry placeholder(const widgets::Context& context) const;
  // Authorized: a full entry; any other status: the fallback entry (one empty image).
  void getSnapshot(std::shared_ptr<FiltersConfigurationIntent> configuration, const widgets::Context& context,
                   std::function<void(PredictiveEntry)> completion) const;
  // One full entry, reloaded kReloadMinutes after it.
  void getTimeline(std::shared_ptr<FiltersConfigurationIntent> configuration, const widgets::Context& context,
                   std::function<void(widgets::Timeline<PredictiveEntry>)> completion) const;

  // The number of slots: the configuration's parameter, 3 when it has none. Logs "LOG" and
  // "value numFilter = Optional(4))" or "value numFilter = nil)".
  static std::int64_t metodoNumeroFiltri(const std::shared_ptr<FiltersConfigurationIntent>& configuration);
  // Runs the batch, colours it through the cache and reads the authorization status.
  static PredictiveEntry metodoCreaEntry(const std::shared_ptr<FiltersConfigurationIntent>& configuration);
};
