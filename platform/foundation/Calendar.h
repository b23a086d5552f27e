#pragma once
// Calendar: the user's current calendar (Gregorian, local time zone from TZ).
#include <optional>

#include "foundation/Date.h"
#include "foundation/Export.h"

namespace foundation {

enum class CalendarComponent { second, minute, hour, day };

class VELORA_EXPORT Calendar {
 public:
  static Calendar current() { return Calendar(); }

  // The hour 0..23 of `date` in local time; none when the date cannot be broken down.
  std::optional<int> hour(Date date) const;
  std::optional<int> minute(Date date) const;

  // Adds `value` to one component without wrapping: the overflow carries into the larger
  // components (23:50 + 35 minutes = 00:25 of the next day, 31 Jan + 1 day = 1 Feb).
  // Minutes and hours are elapsed time; days keep the wall-clock time across DST changes.
  std::optional<Date> adding(CalendarComponent component, int value, Date date) const;

  // The local midnight that begins the day after the one `date` falls on: always later than
  // `date`, one day on (23 or 25 hours on a day the clocks change). Where a zone skips
  // midnight, the day's first instant. None when the date cannot be broken down.
  std::optional<Date> startOfNextDay(Date date) const;
};

}  // namespace foundation
