/*
 * Does calendar arithmetic by breaking an instant into local time fields, changing those fields
 * and letting mktime turn them back into an instant. Seconds, minutes and hours skip that path and
 * are added directly as elapsed time. An instant that cannot be converted gives no value.
 */
#include "foundation/Calendar.h"

#include <cmath>
#include <ctime>

namespace foundation {
namespace {

std::optional<std::tm> localParts(Date date) {
  if (!std::isfinite(date.secondsSince1970)) return std::nullopt;
  // Rounds down, not toward zero, so an instant before 1970 stays in its own second: -0.5 becomes
  // -1.
  std::time_t t = static_cast<std::time_t>(std::floor(date.secondsSince1970));
  std::tm parts{};
  if (!localtime_r(&t, &parts)) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<int> Calendar::hour(Date date) const {
  auto parts = localParts(date);
  if (!parts) return std::nullopt;
  return parts->tm_hour;
}

std::optional<int> Calendar::minute(Date date) const {
  auto parts = localParts(date);
  if (!parts) return std::nullopt;
  return parts->tm_min;
}

std::optional<Date> Calendar::adding(CalendarComponent component, int value, Date date) const {
  if (!std::isfinite(date.secondsSince1970)) return std::nullopt;
  switch (component) {
    case CalendarComponent::second:
      return date.addingSeconds(value);
    case CalendarComponent::minute:
      return date.addingSeconds(60.0 * value);
    case CalendarComponent::hour:
      return date.addingSeconds(3600.0 * value);
    case CalendarComponent::day: {
      auto parts = localParts(date);
      if (!parts) return std::nullopt;
      double fraction = date.secondsSince1970 - std::floor(date.secondsSince1970);
      parts->tm_mday += value;
      // mktime carries an overflowing day (30 April plus 1 is day 31, read as 1 May), and -1 makes
      // it work out daylight saving for the new day instead of keeping the old day's.
      parts->tm_isdst = -1;
      std::time_t moved = std::mktime(&*parts);
      if (moved == static_cast<std::time_t>(-1)) return std::nullopt;
      // The time fields hold whole seconds, so the part cut off by the floor is put back.
      return Date{static_cast<double>(moved) + fraction};
    }
  }
  return std::nullopt;
}

std::optional<Date> Calendar::startOfNextDay(Date date) const {
  auto parts = localParts(date);
  if (!parts) return std::nullopt;
  parts->tm_mday += 1;
  parts->tm_hour = parts->tm_min = parts->tm_sec = 0;
  parts->tm_isdst = -1;
  std::time_t midnight = std::mktime(&*parts);
  if (midnight == static_cast<std::time_t>(-1) || static_cast<double>(midnight) <= date.secondsSince1970)
    return std::nullopt;
  return Date{static_cast<double>(midnight)};
}

}  // namespace foundation
