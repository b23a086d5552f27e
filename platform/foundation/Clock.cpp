/*
 * Keeps one process-wide clock state behind a mutex: a frozen instant, a running clock, or
 * neither, which means the system clock. Each change of mode is made under the lock and then
 * announced to the observers after the lock is released. Readings and waiting times are worked out
 * from whichever mode is set.
 */
#include "foundation/Clock.h"

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/ThreadAnnotations.h"

namespace foundation {
namespace {

// A clock run at its own pace: `start` when the steady clock read `origin`.
struct Running {
  Date start;
  double speed = 1;
  std::chrono::steady_clock::time_point origin;

  Date now() const {
    // At speed 60, two real seconds after the origin the clock reads start plus 120 seconds.
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
    return start.addingSeconds(real * speed);
  }
};

struct ClockState {
  Mutex mutex;
  // At most one of the two is set; neither: the system clock.
  std::optional<Date> manual GUARDED_BY(mutex);
  std::optional<Running> running GUARDED_BY(mutex);
  std::map<std::uint64_t, Clock::Observer> observers GUARDED_BY(mutex);
  std::uint64_t nextToken GUARDED_BY(mutex) = 1;
};

ClockState& state() {
  static ClockState instance;
  return instance;
}

Date systemNow() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return Date{std::chrono::duration<double>(since).count()};
}

void notifyObservers() {
  std::vector<Clock::Observer> copy;
  {
    MutexLock lock(state().mutex);
    // Observers are called from a copy, in the order they were added, so that they can read the
    // clock or add and remove observers without meeting the held mutex. One removed after the copy
    // was taken may still be called in this round.
    for (auto& [token, observer] : state().observers) copy.push_back(observer);
  }
  for (auto& observer : copy) observer();
}

// What the clock reads.
Date reading(const ClockState& clock) REQUIRES(clock.mutex) {
  if (clock.manual) return *clock.manual;
  if (clock.running) return clock.running->now();
  return systemNow();
}

}  // namespace

Date Clock::now() {
  MutexLock lock(state().mutex);
  return reading(state());
}

void Clock::set(Date date) {
  {
    MutexLock lock(state().mutex);
    state().manual = date;
    state().running.reset();
  }
  notifyObservers();
}

void Clock::step(double seconds) {
  {
    MutexLock lock(state().mutex);
    // The reading must be taken before the running clock is reset, or the step would start from
    // system time.
    state().manual = reading(state()).addingSeconds(seconds);
    state().running.reset();
  }
  notifyObservers();
}

void Clock::run(Date start, double speed) {
  {
    MutexLock lock(state().mutex);
    state().manual.reset();
    // Zero, negative, infinite and NaN speeds become 1 here, which also lets realSecondsUntil()
    // divide by the speed.
    state().running = Running{start, speed > 0 && std::isfinite(speed) ? speed : 1, std::chrono::steady_clock::now()};
  }
  notifyObservers();
}

void Clock::useSystem() {
  {
    MutexLock lock(state().mutex);
    state().manual.reset();
    state().running.reset();
  }
  notifyObservers();
}

double Clock::speed() {
  MutexLock lock(state().mutex);
  if (state().manual) return 0;
  return state().running ? state().running->speed : 1;
}

std::optional<double> Clock::realSecondsUntil(Date date) {
  MutexLock lock(state().mutex);
  if (state().manual) return std::nullopt;
  double speed = state().running ? state().running->speed : 1;
  // A date 1800 clock seconds ahead at speed 60 is 30 real seconds away.
  double wait = (date.secondsSince1970 - reading(state()).secondsSince1970) / speed;
  return wait > 0 ? wait : 0;
}

bool Clock::isManual() {
  MutexLock lock(state().mutex);
  return state().manual.has_value();
}

std::uint64_t Clock::addObserver(Observer observer) {
  MutexLock lock(state().mutex);
  std::uint64_t token = state().nextToken++;
  state().observers.emplace(token, std::move(observer));
  return token;
}

void Clock::removeObserver(std::uint64_t token) {
  MutexLock lock(state().mutex);
  state().observers.erase(token);
}

}  // namespace foundation
