#pragma once
// Timeline entries. An entry type is any value type with a `date` (foundation::Date, when to
// show it) and, optionally, a `relevance` (std::optional<TimelineEntryRelevance>). Entries are
// copied into the host, which owns them from then on.
#include <concepts>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "foundation/Export.h"

namespace widgets {

struct TimelineEntryRelevance {
  float score = 0;
  double duration = 0;  // seconds
  bool operator==(const TimelineEntryRelevance&) const = default;
};

template <class E>
concept TimelineEntry = std::copy_constructible<E> && requires(const E& entry) {
  { entry.date } -> std::convertible_to<foundation::Date>;
};

// The entry's relevance, or nothing when it has none (or its type has no such member).
template <TimelineEntry E>
std::optional<TimelineEntryRelevance> relevanceOf(const E& entry) {
  if constexpr (requires { entry.relevance; }) {
    return std::optional<TimelineEntryRelevance>(entry.relevance);
  } else {
    return std::nullopt;
  }
}

VELORA_EXPORT std::string describe(const TimelineEntryRelevance& relevance);

}  // namespace widgets
