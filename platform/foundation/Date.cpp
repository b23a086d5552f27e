/*
 * Turns instants into text and typed text back into instants. Formatting reduces the stored
 * seconds to a whole second inside the accepted years, breaks it into calendar fields in UTC or
 * local time, and prints them with a pattern. Parsing tries the "@seconds" form first, then a full
 * date and time, then a bare time of today; the calendar forms share one range check before the
 * fields become seconds.
 */
#include "foundation/Date.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/Clock.h"

namespace foundation {
namespace {

// The whole second at or before `seconds`, held to the years Date::parse accepts so the
// conversion is defined for any value (NaN reads as the epoch).
std::time_t wholeSeconds(double seconds) {
  // NaN has to leave here: it would pass through floor and clamp unchanged, and converting it to
  // an integer type is undefined.
  if (std::isnan(seconds)) return 0;
  // floor rounds towards the past, so -0.5 becomes -1 (23:59:59 on the day before the epoch),
  // where a plain cast would give 0.
  return static_cast<std::time_t>(std::clamp(std::floor(seconds), Date::kEarliestSeconds, Date::kLatestSeconds));
}

std::tm utcParts(double seconds) {
  std::time_t t = wholeSeconds(seconds);
  std::tm parts{};
  gmtime_r(&t, &parts);
  return parts;
}

std::string format(const std::tm& parts, const char* pattern) {
  char buffer[64];
  std::strftime(buffer, sizeof buffer, pattern, &parts);
  return buffer;
}

}  // namespace

std::string Date::description() const { return format(utcParts(secondsSince1970), "%Y-%m-%d %H:%M:%S +0000"); }

std::string Date::localDescription() const {
  std::time_t t = wholeSeconds(secondsSince1970);
  std::tm parts{};
  localtime_r(&t, &parts);
  return format(parts, "%Y-%m-%d %H:%M:%S %z");
}

std::string Date::iso8601() const {
  double whole = std::floor(secondsSince1970);
  // The fraction is taken from the floor, so it is never negative: -0.25 gives whole -1 and 750
  // milliseconds.
  int millis = static_cast<int>(std::lround((secondsSince1970 - whole) * 1000.0));
  // Rounding can reach a full second: 1.9996 leaves 999.6, which rounds to 1000, so it carries to
  // 2 and prints ".000" instead of a four-digit fraction.
  if (millis == 1000) {
    whole += 1;
    millis = 0;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, ".%03dZ", millis);
  return format(utcParts(whole), "%Y-%m-%dT%H:%M:%S") + buffer;
}

namespace {

// Reads exactly `digits` decimal digits at `text[at]`.
std::optional<int> digitsAt(const std::string& text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "HH:MM" or "HH:MM:SS" at `at`; gives the index after it.
std::optional<std::size_t> timeAt(const std::string& text, std::size_t at, std::tm& parts) {
  // Both reads come before the separator is checked; digitsAt tests its own bounds, so a short
  // text just gives nothing.
  auto hour = digitsAt(text, at, 2), minute = digitsAt(text, at + 3, 2);
  if (!hour || !minute || at + 2 >= text.size() || text[at + 2] != ':') return std::nullopt;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = 0;
  std::size_t next = at + 5;
  if (next < text.size() && text[next] == ':') {
    auto second = digitsAt(text, next + 1, 2);
    if (!second) return std::nullopt;
    parts.tm_sec = *second;
    next += 3;
  }
  return next;
}

// "Z", "+01:00" or "+0100"; the offset east of UTC in seconds.
std::optional<long> offsetFrom(const std::string& text) {
  if (text == "Z") return 0;
  if (text.size() != 5 && text.size() != 6) return std::nullopt;
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  auto hours = digitsAt(text, 1, 2);
  // With a colon the minutes start at index 4 ("+01:00"), without one at index 3 ("+0100").
  auto minutes = digitsAt(text, text.size() == 6 ? 4 : 3, 2);
  if (!hours || !minutes || (text.size() == 6 && text[3] != ':') || *hours > 23 || *minutes > 59) return std::nullopt;
  long seconds = *hours * 3600L + *minutes * 60L;
  return text[0] == '-' ? -seconds : seconds;
}

}  // namespace

std::optional<Date> Date::parse(const std::string& text) {
  if (!text.empty() && text[0] == '@') {
    char* end = nullptr;
    // strtod must stop at the terminating NUL, which refuses trailing text such as "@12x". The
    // range test is written as a negation so that NaN, for which both comparisons are false, is
    // refused as well.
    double seconds = std::strtod(text.c_str() + 1, &end);
    if (text.size() == 1 || *end != '\0' || !(seconds >= kEarliestSeconds && seconds <= kLatestSeconds))
      return std::nullopt;
    return Date{seconds};
  }

  std::tm parts{};
  std::string offset;
  auto year = digitsAt(text, 0, 4);
  // 16 is the length of "2026-12-18T11:30", the shortest full form, so the fixed indexes up to 10
  // exist once the size has passed. Text that does not fit this shape is tried as a bare time.
  if (year && text.size() >= 16 && text[4] == '-' && text[7] == '-' && (text[10] == 'T' || text[10] == ' ')) {
    auto month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    auto next = timeAt(text, 11, parts);
    if (!month || !day || !next) return std::nullopt;
    parts.tm_year = *year - 1900;
    parts.tm_mon = *month - 1;
    parts.tm_mday = *day;
    // Whatever follows the time must be empty or a valid offset; it is checked here so that it can
    // be dereferenced without a test further down.
    offset = text.substr(*next);
    if (!offset.empty() && !offsetFrom(offset)) return std::nullopt;
  } else {
    std::time_t today = wholeSeconds(Clock::now().secondsSince1970);
    // Today's local date is filled in first, then timeAt overwrites the hour, minute and second;
    // in the other order the current time would replace the typed one.
    localtime_r(&today, &parts);
    auto next = timeAt(text, 0, parts);
    if (!next || *next != text.size()) return std::nullopt;
  }
  if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
      parts.tm_min > 59 || parts.tm_sec > 60)
    return std::nullopt;

  double seconds = 0;
  if (offset.empty()) {
    // -1 lets mktime work out whether daylight saving applies at that local time, instead of
    // trusting the zero or the current moment's flag left in the fields.
    parts.tm_isdst = -1;
    std::time_t local = std::mktime(&parts);
    if (local == static_cast<std::time_t>(-1)) return std::nullopt;
    seconds = static_cast<double>(local);
  } else {
    // The offset counts east of UTC, so it is subtracted: 11:30 at +01:00 is 41400 - 3600 = 37800
    // seconds into the day, 10:30 UTC.
    seconds = static_cast<double>(timegm(&parts) - *offsetFrom(offset));
  }
  if (seconds < kEarliestSeconds || seconds > kLatestSeconds) return std::nullopt;
  return Date{seconds};
}

}  // namespace foundation
