/*
 * Slots live in one vector that add only appends to, so an id is an index and stays valid. takeDue
 * marks a slot in flight, which hides it from takeDue and nextDue until completed gives it a new
 * date.
 */
#include "Scheduler.h"

#include <algorithm>

namespace widgethost {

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
  slot.due = widgets::nextReloadDate(outcome, now, minimumInterval_, retryInterval_);
  return slot.due;
}

std::optional<foundation::Date> ReloadScheduler::nextDue() const {
  // Stays empty when there are no slots or all of them are in flight.
  std::optional<foundation::Date> earliest;
  for (const Slot& slot : slots_)
    if (!slot.inFlight && (!earliest || slot.due < *earliest)) earliest = slot.due;
  return earliest;
}

}  // namespace widgethost
