/*
 * Holds one process-wide time source, either a fixed instant or the system clock, behind a single
 * mutex. Each change is made under the mutex, which is released before the observers run on the
 * calling thread.
 */
#include "foundation/Clock.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace foundation {
namespace {

struct ClockState {
  std::mutex mutex;
  std::optional<Date> manual;                          // GUARDED_BY(mutex)
  std::map<std::uint64_t, Clock::Observer> observers;  // GUARDED_BY(mutex)
  std::uint64_t nextToken = 1;                         // GUARDED_BY(mutex)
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
  // Observers run from a copy, outside the lock. A queue worker reads the clock while holding its
  // queue's mutex, and the queue observer takes that same mutex, so calling it with the clock
  // locked could deadlock.
  std::vector<Clock::Observer> copy;
  {
    std::lock_guard lock(state().mutex);
    for (auto& [token, observer] : state().observers) copy.push_back(observer);
  }
  for (auto& observer : copy) observer();
}

}  // namespace

Date Clock::now() {
  std::lock_guard lock(state().mutex);
  return state().manual ? *state().manual : systemNow();
}

void Clock::set(Date date) {
  {
    std::lock_guard lock(state().mutex);
    state().manual = date;
  }
  notifyObservers();
}

void Clock::step(double seconds) {
  {
    std::lock_guard lock(state().mutex);
    // Base and result share one lock, so two concurrent steps of 5 seconds on a set clock add up
    // to 10.
    Date base = state().manual ? *state().manual : systemNow();
    state().manual = base.addingSeconds(seconds);
  }
  notifyObservers();
}

void Clock::useSystem() {
  {
    std::lock_guard lock(state().mutex);
    state().manual.reset();
  }
  notifyObservers();
}

bool Clock::isManual() {
  std::lock_guard lock(state().mutex);
  return state().manual.has_value();
}

std::uint64_t Clock::addObserver(Observer observer) {
  std::lock_guard lock(state().mutex);
  // Tokens count up from 1, so observers are called in the order they were added.
  std::uint64_t token = state().nextToken++;
  state().observers.emplace(token, std::move(observer));
  return token;
}

void Clock::removeObserver(std::uint64_t token) {
  std::lock_guard lock(state().mutex);
  // An unknown or already removed token is ignored.
  state().observers.erase(token);
}

}  // namespace foundation
