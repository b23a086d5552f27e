#pragma once
// What one provider request gave the host, with the faults the host found in how it was
// answered. Entries are type-erased: the host keeps each entry's date and relevance and a
// function that builds the entry's view for an environment.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "foundation/Export.h"
#include "foundation/ThreadAnnotations.h"
#include "views/AnyView.h"
#include "views/Environment.h"
#include "widgets/Timeline.h"

namespace widgets {

enum class RequestKind { placeholder, snapshot, timeline };
VELORA_EXPORT std::string_view requestName(RequestKind kind);
VELORA_EXPORT std::optional<RequestKind> requestNamed(std::string_view name);

struct HostEntry {
  foundation::Date date;
  std::optional<TimelineEntryRelevance> relevance;
  // Builds the entry's content through the widget's content builder. Thread-safe: each call
  // builds a new view tree from the kept copy of the entry.
  std::function<views::AnyView(const views::Environment&)> view;
};

struct RequestOutcome {
  RequestKind request = RequestKind::timeline;
  std::vector<HostEntry> entries;
  std::optional<TimelineReloadPolicy> policy;  // timelines only
  int completionCalls = 0;                     // 1 for a well-behaved request
  double seconds = 0;                          // wall time the provider took
  std::vector<std::string> faults;             // empty for a well-behaved request
  bool ok() const { return faults.empty(); }
};

// Collects the completions of one request and checks them against the contract: exactly one
// call, before the request returns. Shared with the completion (which may run on any thread);
// calls after finish() are reported as faults on the diagnostic channel and otherwise ignored.
class VELORA_EXPORT CompletionLedger {
 public:
  explicit CompletionLedger(RequestKind kind);
  // Records one completion; the first one's result is kept.
  void complete(std::vector<HostEntry> entries, std::optional<TimelineReloadPolicy> policy);
  // Records a fault (a thrown exception, an empty result the contract does not allow).
  void fault(std::string text);
  // Closes the request after the provider returned and gives its outcome.
  RequestOutcome finish(double seconds);

 private:
  foundation::Mutex mutex_;
  RequestOutcome outcome_ GUARDED_BY(mutex_);
  bool finished_ GUARDED_BY(mutex_) = false;
};

}  // namespace widgets
