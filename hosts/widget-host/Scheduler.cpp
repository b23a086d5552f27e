/*
 * Works out when each slot is asked again, using just the dates the caller passes in. takeDue
 * marks due slots as in flight, which hides them from takeDue and nextDue until completed clears
 * the mark and stores the date from nextReloadDate. Slot ids are indexes into a vector that only
 * grows, so they stay valid.
 */
#include "Scheduler.h"

#include <algorithm>

namespace widgethost {

foundation::Date nextReloadDate(const widgets::RequestOutcome& outcome, foundation::Date now, double minimumInterval,
                                double retryInterval) {
  foundation::Date earliest = now.addingSeconds(minimumInterval);
  if (!outcome.policy || outcome.completionCalls == 0)
    return now.addingSeconds(std::max(retryInterval, minimumInterval));
  foundation::Date wanted = now;
  if (outcome.policy->kind() == widgets::TimelineReloadPolicy::Kind::after) {
    wanted = outcome.policy->date();
  } else if (!outcome.entries.empty()) {
    wanted = outcome.entries.back().date;
    // Entries need not be in date order, so the latest date is searched for.
    for (const auto& entry : outcome.entries) wanted = std::max(wanted, entry.date);
  }
  // With now at 100 and a minimum interval of 1, a wanted date of 90 gives 101, while 160 stays
  // 160.
  return std::max(wanted, earliest);
}

std::size_t ReloadScheduler::add(std::string label, foundation::Date firstDue) {
  slots_.push_back(Slot{std::move(label), firstDue, false});
  return slots_.size() - 1;
}

std::vector<std::size_t> ReloadScheduler::takeDue(foundation::Date now) {
  std::vector<std::size_t> due;
  for (std::size_t id = 0; id < slots_.size(); ++id) {
    if (!slots_[id].inFlight && slots_[id].due <= now) {
      slots_[id].inFlight = true;
      due.push_back(id);
    }
  }
  return due;
}

foundation::Date ReloadScheduler::completed(std::size_t id, const widgets::RequestOutcome& outcome,
                                            foundation::Date now) {
  Slot& slot = slots_.at(id);
  slot.inFlight = false;
  slot.due = nextReloadDate(outcome, now, minimumInterval_, retryInterval_);
  return slot.due;
}

std::optional<foundation::Date> ReloadScheduler::nextDue() const {
  std::optional<foundation::Date> earliest;
  for (const Slot& slot : slots_)
    if (!slot.inFlight && (!earliest || slot.due < *earliest)) earliest = slot.due;
  return earliest;
}

}  // namespace widgethost
