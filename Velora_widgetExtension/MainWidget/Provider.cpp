#include "MainWidget/Provider.h"

#include "LUTFilter/CIFilterLut.h"
#include "PhotoManager/Authorization.h"
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "foundation/Calendar.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "imaging/ImageNamed.h"
#include "photos/PHPhotoLibrary.h"

namespace {

// Calendar arithmetic comes first: an entry dated 10:00 reloads at 10:35.
foundation::Date reloadDate(foundation::Date now) {
  auto date =
      foundation::Calendar::current().adding(foundation::CalendarComponent::minute, Provider::kReloadMinutes, now);
  // The calendar gives none only for a date it cannot break down; elapsed minutes are the same.
  return date ? *date : now.addingSeconds(Provider::kReloadMinutes * 60.0);
}

// The placeholder entry dated now.
SimpleEntry makePlaceholderEntry() {
  SimpleEntry entry;
  entry.date = foundation::Clock::now();
  imaging::Image placeholder = imaging::imageNamed("placeholder");
  // A missing bundle image becomes the empty image, so the entry's image is not left null.
  entry.image = placeholder ? placeholder : imaging::UIImage::empty();
  entry.configuration = ConfigurationIntent::init();
  entry.localIdentifier = "00";
  entry.isBodyVisibile = true;
  entry.myBoolAutorizzazione = true;
  return entry;
}

// Refreshes the photo manager for the hour, draws a look, colours the photo and reads the
// authorization status: the entry for `configuration`, dated now. With `withRelevance` it
// carries the manager's relevance (duration 0).
SimpleEntry makeFullEntry(std::shared_ptr<ConfigurationIntent> configuration, bool withRelevance) {
  const auto& manager = mySinglePhotoManagerWidget::shared();
  // Must run before the manager's fields are read below, since they hold the result of this
  // refresh.
  manager->metodoRefreshForHour();
  // Taken after the refresh, so time spent there does not leave the entry with an older date.
  const foundation::Date now = foundation::Clock::now();

  // The manager's fields as the refresh left them; the photo is shared, not copied.
  const std::string identifier = manager->myIdentifierPhotoSelected;
  // With no photo the filter gets the empty image and returns the empty image, so the entry is
  // still built.
  const imaging::Image photo = manager->lastPhoto ? manager->lastPhoto : imaging::UIImage::empty();
  const std::string title = manager->title;
  const std::string body = manager->body;
  const bool bodyVisible = manager->bodyVisible;
  const float relevance = manager->relevance;

  const auto& filter = CIFilterLut::shared();
  // Drawn once and kept, because the entry must name the same look that coloured its image; the
  // tap link is made from that name.
  const std::string name = filter->metodoRandomFilterName();
  foundation::logLine("current date", now);
  foundation::logLine("Filter name preentry", name);
  imaging::Image image = filter->metodoFiltroSemplice(name, photo);

  SimpleEntry entry;
  entry.date = now;
  entry.image = image ? image : imaging::UIImage::empty();
  // Left unset for snapshots; the 0 is the duration.
  if (withRelevance) entry.relevance = widgets::TimelineEntryRelevance{relevance, 0};
  entry.configuration = std::move(configuration);
  entry.localIdentifier = identifier;
  entry.filterName = name;
  entry.title = title;
  entry.body = body;
  entry.isBodyVisibile = bodyVisible;
  // Read anew here, so it reflects the status after the refresh and the filtering. Any status
  // other than authorized, limited access included, gives false.
  entry.myBoolAutorizzazione = readAuthorizationStatus() == photos::PHAuthorizationStatusAuthorized;
  return entry;
}

}  // namespace

SimpleEntry Provider::placeholder(const widgets::Context&) const { return makePlaceholderEntry(); }

void Provider::getSnapshot(std::shared_ptr<ConfigurationIntent> configuration, const widgets::Context&,
                           std::function<void(SimpleEntry)> completion) const {
  mySinglePhotoManagerWidget::shared();
  // One reading decides, so exactly one completion follows whatever the status does meanwhile.
  if (readAuthorizationStatus() != photos::PHAuthorizationStatusAuthorized) {
    completion(makePlaceholderEntry());
    return;
  }
  completion(makeFullEntry(std::move(configuration), false));
}

void Provider::getTimeline(std::shared_ptr<ConfigurationIntent> configuration, const widgets::Context&,
                           std::function<void(widgets::Timeline<SimpleEntry>)> completion) const {
  // No authorization check comes first: without access the host still gets an entry, with
  // myBoolAutorizzazione false.
  SimpleEntry entry = makeFullEntry(std::move(configuration), true);
  // Must be computed before the entry is moved into the timeline. Counting from the entry's date,
  // not from a new clock reading, keeps the gap at kReloadMinutes.
  const foundation::Date reload = reloadDate(entry.date);
  widgets::Timeline<SimpleEntry> timeline({std::move(entry)}, widgets::TimelineReloadPolicy::after(reload));
  foundation::logLine("after date", "Optional(" + reload.description() + ")");
  foundation::logLine("TimeLine", widgets::describe(timeline));
  // The timeline is moved away here, so the logging has to come before it.
  completion(std::move(timeline));
}
