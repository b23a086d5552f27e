/*
 * Turns the outcome of a timeline request into the time of the next one, never sooner than the
 * minimum interval after now.
 */
#include "widgets/ReloadDate.h"

#include <algorithm>

namespace widgets {

foundation::Date nextReloadDate(const RequestOutcome& outcome, foundation::Date now, double minimumInterval,
                                double retryInterval) {
  foundation::Date earliest = now.addingSeconds(minimumInterval);
  if (!outcome.policy || outcome.completionCalls == 0)
    return now.addingSeconds(std::max(retryInterval, minimumInterval));
  foundation::Date wanted = now;
  if (outcome.policy->kind() == TimelineReloadPolicy::Kind::after) {
    wanted = outcome.policy->date();
  } else if (!outcome.entries.empty()) {
    wanted = outcome.entries.back().date;
    // Entries need not be sorted: for dates 10, 30, 20 this gives 30, not the last one's 20.
    for (const auto& entry : outcome.entries) wanted = std::max(wanted, entry.date);
  }
  return std::max(wanted, earliest);
}

}  // namespace widgets
