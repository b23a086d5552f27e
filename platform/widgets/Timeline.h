#pragma once
// Timeline: the ordered entries a provider hands over and when the host should ask again.
//  - after(date): ask again at or after that date;
//  - atEnd: ask again once the last entry's date has passed.
// Plain value types.
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "foundation/Export.h"
#include "widgets/TimelineEntry.h"

namespace widgets {

class VELORA_EXPORT TimelineReloadPolicy {
 public:
  enum class Kind { atEnd, after };

  static TimelineReloadPolicy atEnd() { return TimelineReloadPolicy(Kind::atEnd, {}); }
  static TimelineReloadPolicy after(foundation::Date date) { return TimelineReloadPolicy(Kind::after, date); }

  Kind kind() const { return kind_; }
  // The date of an `after` policy (meaningless for atEnd).
  foundation::Date date() const { return date_; }
  bool operator==(const TimelineReloadPolicy&) const = default;

  // "atEnd" or "after(2026-12-18 12:05:00 +0000)".
  std::string description() const;

 private:
  TimelineReloadPolicy(Kind kind, foundation::Date date) : kind_(kind), date_(date) {}
  Kind kind_;
  foundation::Date date_;
};

template <TimelineEntry Entry>
struct Timeline {
  Timeline(std::vector<Entry> entries_, TimelineReloadPolicy policy_) : entries(std::move(entries_)), policy(policy_) {}
  std::vector<Entry> entries;
  TimelineReloadPolicy policy;
};

VELORA_EXPORT std::string describe(const TimelineReloadPolicy& policy);
// The text form in log lines: "Timeline(entries: [date relevance ...], policy: after(...))".
VELORA_EXPORT std::string describeTimeline(const std::vector<foundation::Date>& dates,
                                           const std::vector<std::optional<TimelineEntryRelevance>>& relevances,
                                           const TimelineReloadPolicy& policy);

template <TimelineEntry Entry>
std::string describe(const Timeline<Entry>& timeline) {
  std::vector<foundation::Date> dates;
  std::vector<std::optional<TimelineEntryRelevance>> relevances;
  for (const Entry& entry : timeline.entries) {
    dates.push_back(entry.date);
    relevances.push_back(relevanceOf(entry));
  }
  return describeTimeline(dates, relevances, timeline.policy);
}

}  // namespace widgets
