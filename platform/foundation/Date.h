#pragma once
// Date: an instant, seconds since 1970-01-01 00:00:00 UTC (the platform's date value type).
#include <compare>
#include <optional>
#include <string>

#include "foundation/Export.h"

namespace foundation {

struct VELORA_EXPORT Date {
  double secondsSince1970 = 0;

  Date addingSeconds(double seconds) const { return Date{secondsSince1970 + seconds}; }
  double secondsSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }
  auto operator<=>(const Date&) const = default;

  // The readable form used in log lines: "2026-12-18 13:24:00 +0000" (UTC, whole seconds).
  std::string description() const;
  // The same in local time with its offset: "2026-12-18 14:24:00 +0100".
  std::string localDescription() const;
  // ISO 8601 in UTC with milliseconds, for machine-readable reports.
  std::string iso8601() const;

  // The instants parse accepts: 0001-01-01 00:00:00 UTC to 9999-12-31 23:59:59 UTC.
  static constexpr double kEarliestSeconds = -62135596800.0;
  static constexpr double kLatestSeconds = 253402300799.0;

  // Parses what people type for --now: "2026-12-18T11:30", "2026-12-18 11:30:05",
  // "11:30" (today, local time), an explicit offset ("...+01:00", "Z"), or "@1766061000".
  // Times without an offset are local time (TZ honoured). Instants outside the years 1 to
  // 9999 are refused.
  static std::optional<Date> parse(const std::string& text);
};

}  // namespace foundation
