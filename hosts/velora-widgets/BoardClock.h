#pragma once
// The board's clock: the system clock, or a simulated one (--now, --speed) that starts at a
// chosen time and runs `speed` times as fast as real time. Timers are set in real seconds
// from it, so the GLib main loop wakes exactly when a date on this clock comes.
#include <chrono>
#include <cmath>
#include <optional>

#include "foundation/Calendar.h"

namespace board {

class BoardClock {
 public:
  BoardClock(std::optional<double> start, double speed)
      : simulated_(start.has_value() || speed != 1),
        start_(start ? *start : system()),
        speed_(speed),
        realStart_(std::chrono::steady_clock::now()) {}

  // Seconds since 1970.
  double now() const {
    if (!simulated_) return system();
    return start_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count() * speed_;
  }
  bool simulated() const { return simulated_; }
  double speed() const { return speed_; }
  // The next local midnight after `date` (seconds since 1970), from the user's calendar: a new
  // day changes the widgets' themes and dates. A date the calendar cannot break down gives a
  // day later.
  static double nextMidnight(double date) {
    auto calendar = foundation::Calendar::current();
    foundation::Date whole{std::floor(date)};
    auto hour = calendar.hour(whole);
    auto minute = calendar.minute(whole);
    if (!hour || !minute) return date + 86400;
    double second = std::fmod(whole.secondsSince1970, 60.0);
    if (second < 0) second += 60;
    foundation::Date midnight{whole.secondsSince1970 - *hour * 3600.0 - *minute * 60.0 - second};
    auto next = calendar.adding(foundation::CalendarComponent::day, 1, midnight);
    return next ? next->secondsSince1970 : date + 86400;
  }

  // Real seconds until `date` comes on this clock (0 when it has).
  double realSecondsUntil(double date) const {
    double wait = (date - now()) / speed_;
    return wait > 0 ? wait : 0;
  }

 private:
  static double system() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
  bool simulated_;
  double start_;
  double speed_;
  std::chrono::steady_clock::time_point realStart_;
};

}  // namespace board
