/*
 * Gathers what a provider hands back during one request into a single outcome, and maps request
 * kinds to names and back. A ledger is created for one kind, takes completions and faults under
 * its mutex, and is closed by finish(), which judges the number of calls and returns a copy of the
 * outcome. The names also go into the fault texts and log lines.
 */
#include "widgets/Request.h"

#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"

namespace widgets {

std::string_view requestName(RequestKind kind) {
  switch (kind) {
    case RequestKind::placeholder:
      return "placeholder";
    case RequestKind::snapshot:
      return "snapshot";
    case RequestKind::timeline:
      return "timeline";
  }
  // Reached only by a value outside the three enumerators.
  return "timeline";
}

// Compares against requestName(), so the two directions cannot drift apart. The match is exact:
// "Timeline" gives nothing.
std::optional<RequestKind> requestNamed(std::string_view name) {
  for (RequestKind kind : {RequestKind::placeholder, RequestKind::snapshot, RequestKind::timeline})
    if (requestName(kind) == name) return kind;
  return std::nullopt;
}

CompletionLedger::CompletionLedger(RequestKind kind) { outcome_.request = kind; }

void CompletionLedger::complete(std::vector<HostEntry> entries, std::optional<TimelineReloadPolicy> policy) {
  foundation::MutexLock lock(mutex_);
  if (finished_) {
    foundation::Log::diagnostic("fault: a " + std::string(requestName(outcome_.request)) +
                                " completion was called after the request had returned; its result is ignored");
    return;
  }
  // A second call raises the count to 2 but leaves the first entries and policy alone; finish()
  // turns that count into a fault.
  if (++outcome_.completionCalls == 1) {
    outcome_.entries = std::move(entries);
    outcome_.policy = policy;
  }
}

void CompletionLedger::fault(std::string text) {
  foundation::MutexLock lock(mutex_);
  outcome_.faults.push_back(std::move(text));
}

RequestOutcome CompletionLedger::finish(double seconds) {
  foundation::MutexLock lock(mutex_);
  // Set under the lock complete() takes, so a completion racing in from another thread is either
  // counted below or turned away.
  finished_ = true;
  outcome_.seconds = seconds;
  std::string request(requestName(outcome_.request));
  if (outcome_.completionCalls == 0)
    outcome_.faults.push_back("the provider returned from its " + request + " request without calling its completion");
  else if (outcome_.completionCalls > 1)
    outcome_.faults.push_back("the provider called its " + request + " completion " +
                              std::to_string(outcome_.completionCalls) + " times (the first result is kept)");
  if (outcome_.request == RequestKind::timeline && outcome_.completionCalls > 0 && outcome_.entries.empty() &&
      outcome_.policy && outcome_.policy->kind() == TimelineReloadPolicy::Kind::atEnd) {
    // Not a contract breach, but a host would ask again at once, forever: say so.
    foundation::Log::diagnostic("note: an empty timeline with the atEnd policy asks to be reloaded at once");
  }
  return outcome_;
}

}  // namespace widgets
