/*
 * Builds the log text of relevances, reload policies and whole timelines. The describe template in
 * the header splits a timeline into two parallel vectors, dates and relevances, so that one
 * non-template function here can format it for every entry type.
 */
#include "widgets/Timeline.h"

#include "foundation/Log.h"

namespace widgets {

std::string describe(const TimelineEntryRelevance& relevance) {
  return "TimelineEntryRelevance(score: " + foundation::describe(relevance.score) +
         ", duration: " + foundation::describe(relevance.duration) + ")";
}

std::string TimelineReloadPolicy::description() const {
  return kind_ == Kind::atEnd ? "atEnd" : "after(" + date_.description() + ")";
}

std::string describe(const TimelineReloadPolicy& policy) { return policy.description(); }

std::string describeTimeline(const std::vector<foundation::Date>& dates,
                             const std::vector<std::optional<TimelineEntryRelevance>>& relevances,
                             const TimelineReloadPolicy& policy) {
  std::string text = "Timeline(entries: [";
  for (std::size_t i = 0; i < dates.size(); ++i) {
    if (i) text += ", ";
    text += "Entry(date: " + dates[i].description();
    // Relevances may be fewer than dates: an index past their end, like an empty optional, prints
    // the date alone.
    if (i < relevances.size() && relevances[i]) text += ", relevance: " + describe(*relevances[i]);
    text += ")";
  }
  return text + "], policy: " + policy.description() + ")";
}

}  // namespace widgets
