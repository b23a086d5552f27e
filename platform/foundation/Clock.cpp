#include "foundation/Clock.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/ThreadAnnotations.h"

namespace foundation {
namespace {

struct ClockState {
  Mutex mutex;
  std::optional<Date> manual GUARDED_BY(mutex);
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
    for (auto& [token, observer] : state().observers) copy.push_back(observer);
  }
  for (auto& observer : copy) observer();
}

}  // namespace

Date Clock::now() {
  MutexLock lock(state().mutex);
  return state().manual ? *state().manual : systemNow();
}

void Clock::set(Date date) {
  {
    MutexLock lock(state().mutex);
    state().manual = date;
  }
  notifyObservers();
}

void Clock::step(double seconds) {
  {
    MutexLock lock(state().mutex);
    Date base = state().manual ? *state().manual : systemNow();
    state().manual = base.addingSeconds(seconds);
  }
  notifyObservers();
}

void Clock::useSystem() {
  {
    MutexLock lock(state().mutex);
    state().manual.reset();
  }
  notifyObservers();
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
