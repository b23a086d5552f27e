#pragma once
// Clock: the one process clock. Every "now", calendar hour and delayed task reads it.
// By default it follows the system clock; hosts and tests may set it to a fixed instant
// (it then stands still) and step it forward. Thread-safe.
#include <cstdint>
#include <functional>

#include "foundation/Date.h"
#include "foundation/Export.h"

namespace foundation {

class VELORA_EXPORT Clock {
 public:
  static Date now();

  // Freezes the clock at `date`; from then on it moves only through set() and step().
  static void set(Date date);
  // Moves a set clock forward (or back, for a negative amount). On the system clock it
  // switches to a set clock starting from the current system time.
  static void step(double seconds);
  // Goes back to the system clock.
  static void useSystem();
  static bool isManual();

  // Observers are told after every set(), step() or useSystem(), on the thread that made the
  // change; dispatch queues use this to fire delayed tasks that fell due. The returned token
  // removes the observer again. Observers must not change the clock themselves.
  using Observer = std::function<void()>;
  static std::uint64_t addObserver(Observer observer);
  static void removeObserver(std::uint64_t token);
};

}  // namespace foundation
