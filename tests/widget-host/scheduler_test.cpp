/*
 * Checks how the next reload date is worked out from a request's outcome, and how the scheduler
 * hands out slots that are due. Times are plain numbers passed in as dates, so no clock is read
 * and nothing waits. A slot goes from add to takeDue to completed, and completed sets the date for
 * its next turn.
 */
#include "Scheduler.h"

#include <gtest/gtest.h>

namespace {

using foundation::Date;
using widgethost::ReloadScheduler;
using widgets::nextReloadDate;
using widgets::RequestOutcome;
using widgets::TimelineReloadPolicy;

// Marks the request as answered once; a default RequestOutcome stands for one that never
// completed.
RequestOutcome timelineOf(std::vector<double> entryDates, std::optional<TimelineReloadPolicy> policy) {
  RequestOutcome outcome;
  outcome.completionCalls = 1;
  for (double date : entryDates) outcome.entries.push_back(widgets::HostEntry{Date{date}, std::nullopt, {}});
  outcome.policy = policy;
  return outcome;
}

TEST(NextReloadDate, FollowsThePolicyNeverSoonerThanTheMinimum) {
  struct Case {
    const char* what;
    RequestOutcome outcome;
    double expected;
  };
  const double now = 1000;
  RequestOutcome unanswered;  // no completion: retried later
  for (const Case& c : {
           Case{"after a future date", timelineOf({1000}, TimelineReloadPolicy::after(Date{3100})), 3100},
           Case{"after a past date", timelineOf({1000}, TimelineReloadPolicy::after(Date{10})), now + 1},
           Case{"atEnd: the last entry's date", timelineOf({1000, 1060, 1840}, TimelineReloadPolicy::atEnd()), 1840},
           Case{"atEnd: the latest date even out of order", timelineOf({1900, 1060}, TimelineReloadPolicy::atEnd()),
                1900},
           Case{"atEnd of an empty timeline", timelineOf({}, TimelineReloadPolicy::atEnd()), now + 1},
           Case{"atEnd with every entry past", timelineOf({10, 20}, TimelineReloadPolicy::atEnd()), now + 1},
           Case{"a request that never completed", unanswered, now + 300},
       }) {
    // The last two arguments are the shortest wait and the retry delay, in seconds: with now at
    // 1000, a past date gives 1001 and an unanswered request 1300.
    EXPECT_EQ(nextReloadDate(c.outcome, Date{now}, 1, 300), Date{c.expected}) << c.what;
  }
}

TEST(ReloadScheduler, SlotsInFlightAreNotTakenAgainUntilCompleted) {
  ReloadScheduler scheduler;
  auto a = scheduler.add("a", Date{0});
  auto b = scheduler.add("b", Date{50});
  EXPECT_EQ(scheduler.takeDue(Date{0}), std::vector<std::size_t>{a});
  EXPECT_TRUE(scheduler.takeDue(Date{10}).empty());  // a is in flight, b not due
  // Slot a was due first but is in flight, so it does not count here.
  EXPECT_EQ(scheduler.nextDue(), Date{50});
  EXPECT_EQ(scheduler.completed(a, timelineOf({0}, TimelineReloadPolicy::after(Date{2100})), Date{1}), Date{2100});
  EXPECT_EQ(scheduler.takeDue(Date{60}), std::vector<std::size_t>{b});
  EXPECT_EQ(scheduler.nextDue(), Date{2100});
  EXPECT_TRUE(scheduler.takeDue(Date{2099}).empty());
  // A slot is due at its exact date, not only after it.
  EXPECT_EQ(scheduler.takeDue(Date{2100}), std::vector<std::size_t>{a});
}

}  // namespace
