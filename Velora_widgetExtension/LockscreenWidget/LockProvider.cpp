/*
 * Supplies the lock-screen widget with entries that hold only a date: a single one for the
 * placeholder and the snapshot, a series for the timeline.
 */
#include "LockscreenWidget/LockProvider.h"

#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Clock.h"

LockSimpleEntry LockProvider::placeholder(const widgets::Context&) const {
  return LockSimpleEntry{foundation::Clock::now()};
}

void LockProvider::getSnapshot(const widgets::Context&, std::function<void(LockSimpleEntry)> completion) const {
  completion(LockSimpleEntry{foundation::Clock::now()});
}

void LockProvider::getTimeline(const widgets::Context&,
                               std::function<void(widgets::Timeline<LockSimpleEntry>)> completion) const {
  // Read once, so the dates are steps from one instant: starting at 10:00:30 they run 10:00:30,
  // 10:01:30, up to 10:14:30.
  const foundation::Date now = foundation::Clock::now();
  const foundation::Calendar calendar = foundation::Calendar::current();
  std::vector<LockSimpleEntry> entries;
  entries.reserve(kEntryCount);
  for (int minute = 0; minute < kEntryCount; ++minute) {
    auto date = calendar.adding(foundation::CalendarComponent::minute, minute, now);
    // If the calendar gives no date the entry uses now, which keeps the count at kEntryCount.
    entries.push_back(LockSimpleEntry{date.value_or(now)});
  }
  completion(widgets::Timeline<LockSimpleEntry>{std::move(entries), widgets::TimelineReloadPolicy::atEnd()});
}
