#include "RunMode.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <thread>

#include "Arguments.h"
#include "HostThreads.h"
#include "Scheduler.h"
#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"

namespace widgethost {
namespace {

using foundation::Clock;
using foundation::Log;
using SteadyTime = std::chrono::steady_clock::time_point;

struct Shown {
  widgets::WidgetConfiguration widget;
  widgets::WidgetFamily family;
  std::shared_ptr<intents::INIntent> intent;
};

struct Finished {
  std::size_t slot;
  RunRecord record;                 // kind, family and nextReload are filled in when it is taken in
  widgets::RequestOutcome summary;  // the outcome without its entries, for the scheduler
};

// The record of a finished request; its entries (and the pictures they hold) are let go here.
Finished finished(std::size_t slot, foundation::Date requestedAt, widgets::RequestOutcome outcome) {
  Finished done{slot, {}, {}};
  RunRecord& record = done.record;
  record.requestedAt = requestedAt;
  record.entries = outcome.entries.size();
  if (!outcome.entries.empty()) record.firstEntryDate = outcome.entries.front().date;
  record.policy = outcome.policy;
  record.completionCalls = outcome.completionCalls;
  record.seconds = outcome.seconds;
  record.faults = outcome.faults;
  // The scheduler needs only the last entry's date of an atEnd timeline.
  if (!outcome.entries.empty()) {
    widgets::HostEntry last{outcome.entries.front().date, std::nullopt, {}};
    for (const auto& entry : outcome.entries) last.date = std::max(last.date, entry.date);
    outcome.entries = {std::move(last)};
  }
  done.summary = std::move(outcome);
  return done;
}

// What the host threads hand back; shared with them so that an abandoned thread stays safe.
struct Inbox {
  foundation::Mutex mutex;
  std::deque<Finished> finished GUARDED_BY(mutex);
};

std::string summary(const RunRecord& record) {
  std::string text = std::to_string(record.entries) + (record.entries == 1 ? " entry" : " entries");
  if (record.firstEntryDate) text += " from " + record.firstEntryDate->description();
  if (record.policy) text += ", policy " + record.policy->description();
  return text;
}

double secondsSince(SteadyTime start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

foundation::Status runWidgets(const std::vector<widgets::WidgetConfiguration>& widgets, const RunOptions& options,
                              const RecordSink& sink) {
  auto shownList = std::make_shared<std::vector<Shown>>();
  for (const auto& widget : widgets) {
    if (options.kind && widget.kind() != *options.kind) continue;
    for (auto family : widget.families()) {
      if (options.family && family != *options.family) continue;
      auto intent = widget.definition().makeIntent();
      VELORA_TRY(applyParameters(intent ? options.parameters : std::vector<std::string>{}, intent.get()));
      shownList->push_back(Shown{widget, family, intent});
    }
  }
  if (shownList->empty()) return foundation::Error{"no widget matches the chosen kind and family"};
  std::shared_ptr<const std::vector<Shown>> shown = shownList;

  if (options.speed != 1 && !Clock::isManual()) Clock::set(Clock::now());
  dispatch::MainLoop::bindToCurrentThread();

  ReloadScheduler scheduler;
  for (const auto& item : *shown)
    scheduler.add(item.widget.kind() + " " + std::string(widgets::familyName(item.family)), Clock::now());

  auto inbox = std::make_shared<Inbox>();
  std::map<std::size_t, int> outstanding;    // copies still running, per slot
  std::map<std::size_t, SteadyTime> issued;  // when the slot's copies were handed out
  const int copies = std::max(1, options.overlap);
  HostThreads threads(options.threads);
  const foundation::Date end = Clock::now().addingSeconds(options.duration);

  auto inFlight = [&] {
    int count = 0;
    for (const auto& [slot, copiesLeft] : outstanding) count += std::max(0, copiesLeft);
    return count;
  };
  auto collect = [&] {
    std::deque<Finished> done;
    {
      foundation::MutexLock lock(inbox->mutex);
      done.swap(inbox->finished);
    }
    for (auto& item : done) {
      const Shown& target = (*shown)[item.slot];
      const std::string& label = scheduler.label(item.slot);
      RunRecord& record = item.record;
      for (const auto& fault : record.faults) Log::diagnostic("fault: " + label + ": " + fault);
      if (record.seconds > options.slowAfter)
        Log::diagnostic("slow: " + label + ": the timeline request took " + foundation::describe(record.seconds) +
                        " s (limit " + foundation::describe(options.slowAfter) + " s)");
      // With overlapping copies the slot is rescheduled by the last copy to finish.
      bool last = --outstanding[item.slot] == 0;
      record.nextReload = last ? scheduler.completed(item.slot, item.summary, Clock::now()) : scheduler.due(item.slot);
      Log::diagnostic("result " + label + ": " + summary(record) +
                      (last ? "; next request at " + record.nextReload.description()
                            : std::string("; other copies still running")));
      record.kind = target.widget.kind();
      record.family = target.family;
      sink(std::move(record));
    }
  };
  // The label of a slot whose request has been out longer than hungAfter, if any.
  auto hung = [&]() -> std::optional<std::string> {
    for (const auto& [slot, copiesLeft] : outstanding)
      if (copiesLeft > 0 && secondsSince(issued[slot]) > options.hungAfter)
        return scheduler.label(slot) + ": the timeline request has not returned after " +
               foundation::describe(secondsSince(issued[slot])) + " s";
    return std::nullopt;
  };
  auto issue = [&] {
    for (std::size_t slot : scheduler.takeDue(Clock::now())) {
      outstanding[slot] = copies;
      issued[slot] = std::chrono::steady_clock::now();
      for (int copy = 0; copy < copies; ++copy) {
        foundation::Date requestedAt = Clock::now();
        Log::diagnostic("request timeline " + scheduler.label(slot) +
                        (copies > 1 ? " (copy " + std::to_string(copy + 1) + ")" : std::string()) + " at " +
                        requestedAt.description());
        threads.submit([shown, inbox, slot, requestedAt] {
          const Shown& target = (*shown)[slot];
          widgets::Context context{target.family, widgets::metrics(target.family).size, false};
          Finished done = finished(slot, requestedAt, target.widget.definition().timeline(target.intent, context));
          {
            foundation::MutexLock lock(inbox->mutex);
            inbox->finished.push_back(std::move(done));
          }
          dispatch::Queue::main()->async([] {});  // wakes a main thread waiting for work
        });
      }
    }
  };
  // Runs the main queue and takes results until no request is out; an error for a hang.
  auto drain = [&]() -> foundation::Status {
    while (inFlight() > 0) {
      if (auto stuck = hung()) return foundation::Error{*stuck};
      dispatch::MainLoop::runUntilIdle();
      collect();
      if (inFlight() == 0) break;
      // Until a request finishes (it wakes the main queue) or the oldest one counts as hung.
      SteadyTime oldest = SteadyTime::max();
      for (const auto& [slot, copiesLeft] : outstanding)
        if (copiesLeft > 0) oldest = std::min(oldest, issued[slot]);
      dispatch::MainLoop::waitForWork(
          oldest + std::chrono::duration_cast<SteadyTime::duration>(std::chrono::duration<double>(options.hungAfter)) +
          std::chrono::milliseconds(1));
    }
    return foundation::okStatus();
  };

  while (Clock::now() < end) {
    issue();
    dispatch::MainLoop::runUntilIdle();
    collect();
    if (auto stuck = hung()) {
      threads.abandon();
      return foundation::Error{*stuck};
    }
    double remaining = end.secondsSince(Clock::now());
    if (!Clock::isManual()) {
      dispatch::MainLoop::runFor(std::min(remaining, options.tick > 0 ? options.tick : 0.01));
    } else if (options.tick > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(options.tick));
      dispatch::MainLoop::runFor(std::min(remaining, options.tick * options.speed));
    } else {
      // Stepping without waiting: requests in flight finish before the clock moves, and the
      // clock then jumps to the next due request, so a stepped run is exact.
      if (auto drained = drain(); !drained) {
        threads.abandon();
        return drained.error();
      }
      auto next = scheduler.nextDue();
      double step = remaining;
      if (next) step = std::min(remaining, std::max(0.0, next->secondsSince(Clock::now())));
      if (step > 0) dispatch::MainLoop::runFor(step);
    }
  }
  // Requests still out when the time is up are waited for (up to hungAfter) and recorded.
  if (auto drained = drain(); !drained) {
    threads.abandon();
    return drained.error();
  }
  return foundation::okStatus();
}

}  // namespace widgethost
