#pragma once
// The run mode: the host shows every chosen widget in every chosen family and keeps it
// current, following each timeline's reload policy on the process clock, until `duration`
// seconds of clock time have passed. Requests run on a pool of host threads (several at once,
// and `overlap` copies of each request side by side when asked); the main queue runs on the
// calling thread (the host's main thread) meanwhile. Every request and its result is logged
// on the diagnostic channel and returned as a record.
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

struct RunRecord {
  std::string kind;
  widgets::WidgetFamily family;
  foundation::Date requestedAt;  // clock time
  widgets::RequestOutcome outcome;
  // When the widget is asked next (clock time), set by the last copy of an overlapping request;
  // earlier copies carry the date the request was due at.
  foundation::Date nextReload;
};

// REQUIRES: called on the main thread. Returns the records in completion order, or an error
// for bad options (no widget matches, bad parameters) or a provider that hung. After a hang the
// provider's thread is left running (it cannot be interrupted); the caller should end the
// process.
foundation::Result<std::vector<RunRecord>> runWidgets(const std::vector<widgets::WidgetConfiguration>& widgets,
                                                      const RunOptions& options);

}  // namespace widgethost
