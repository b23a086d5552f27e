#pragma once
// The run mode: the host shows every chosen widget in every chosen family and keeps it
// current, following each timeline's reload policy on the process clock, until `duration`
// seconds of clock time have passed. Requests run on a pool of host threads (several at once,
// and `overlap` copies of each request side by side when asked); the main queue runs on the
// calling thread (the host's main thread) meanwhile. Every request and its result is logged
// on the diagnostic channel and handed to the caller as a record when it is taken in. A
// request's entries are let go as soon as it returns, and nothing of a record is kept once the
// caller has it, so memory stays flat however long the run.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "widgets/Configuration.h"

namespace widgethost {

struct RunOptions {
  double duration = 60;                         // seconds of clock time
  double speed = 1;                             // clock seconds per real second; above 1 the clock is set and stepped
  double tick = 0.05;                           // real seconds between looks at the schedule; 0 steps without waiting
  int threads = 4;                              // host threads that call providers
  int overlap = 1;                              // copies of each request issued at once
  double slowAfter = 5;                         // a request taking longer (wall time) is reported as slow
  double hungAfter = 30;                        // a request not back after this long (wall time) ends the run
  std::optional<std::string> kind;              // only this widget
  std::optional<widgets::WidgetFamily> family;  // only this family
  std::vector<std::string> parameters;          // name=value, for configurable widgets
};

// What one timeline request gave, without its entries.
struct RunRecord {
  std::string kind;
  widgets::WidgetFamily family;
  foundation::Date requestedAt;  // clock time
  std::size_t entries = 0;
  std::optional<foundation::Date> firstEntryDate;
  std::optional<widgets::TimelineReloadPolicy> policy;
  int completionCalls = 0;
  double seconds = 0;  // wall time the provider took
  std::vector<std::string> faults;
  // When the widget is asked next (clock time), set by the last copy of an overlapping request;
  // earlier copies carry the date the request was due at.
  foundation::Date nextReload;

  bool ok() const { return faults.empty(); }
};

// Called on the main thread with each record, in completion order.
using RecordSink = std::function<void(RunRecord)>;

// REQUIRES: called on the main thread. Gives `sink` the records as requests finish; an error
// for bad options (no widget matches, bad parameters) or a provider that hung. After a hang the
// provider's thread is left running (it cannot be interrupted); the caller should end the
// process.
foundation::Status runWidgets(const std::vector<widgets::WidgetConfiguration>& widgets, const RunOptions& options,
                              const RecordSink& sink);

}  // namespace widgethost
