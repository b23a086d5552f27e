#pragma once
// ReloadScheduler: when the host asks each shown widget for its next timeline. Each shown
// widget (a kind in a family) is a slot with a due date; a slot is in flight from the moment
// it is taken until its request is recorded as completed. Dates are those of the process
// clock, passed in by the caller. Not thread-safe: the run mode drives it from its main thread.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "widgets/ReloadDate.h"

namespace widgethost {

class ReloadScheduler {
 public:
  explicit ReloadScheduler(double minimumInterval = widgets::kMinimumReloadSeconds,
                           double retryInterval = widgets::kRetryReloadSeconds)
      : minimumInterval_(minimumInterval), retryInterval_(retryInterval) {}

  // A new slot, first due at `firstDue`; returns its id.
  std::size_t add(std::string label, foundation::Date firstDue);
  // The slots due at `now` that are not in flight; they are in flight from now on.
  std::vector<std::size_t> takeDue(foundation::Date now);
  // Records the finished request of slot `id` and gives its next due date.
  foundation::Date completed(std::size_t id, const widgets::RequestOutcome& outcome, foundation::Date now);

  const std::string& label(std::size_t id) const { return slots_.at(id).label; }
  foundation::Date due(std::size_t id) const { return slots_.at(id).due; }
  bool inFlight(std::size_t id) const { return slots_.at(id).inFlight; }
  // The earliest due date of a slot not in flight.
  std::optional<foundation::Date> nextDue() const;

 private:
  struct Slot {
    std::string label;
    foundation::Date due;
    bool inFlight = false;
  };
  double minimumInterval_;
  double retryInterval_;
  std::vector<Slot> slots_;
};

}  // namespace widgethost
