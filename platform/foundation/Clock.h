#pragma once
// Clock: the one process clock. Every "now", calendar hour and delayed task reads it.
// By default it follows the system clock; hosts and tests may set it to a fixed instant
// (it then stands still) and step it forward, or run it from another instant at another
// pace (a simulated day that passes in minutes). Thread-safe.
#include <cstdint>
#include <functional>
#include <optional>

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
  // Runs the clock from `start` at `speed` clock seconds per real second (speed > 0; any
  // other speed counts as 1), timed by the steady clock, so it moves by itself as the system
  // clock does and is not moved when the system clock is set. set() and step() freeze it at
  // its current reading (step() from there); useSystem() ends it.
  static void run(Date start, double speed);
  // Goes back to the system clock.
  static void useSystem();
  // A set clock, which moves only through set() and step() (not a running one).
  static bool isManual();
  // Clock seconds per real second: 1 on the system clock, the running clock's speed, 0 on a
  // set clock.
  static double speed();
  // The real seconds until the clock reads `date` (0 when it has passed); none on a set
  // clock, which gets there only when set or stepped there.
  static std::optional<double> realSecondsUntil(Date date);

  // Observers are told after every set(), step(), run() or useSystem(), on the thread that made the
  // change; dispatch queues use this to fire delayed tasks that fell due. The returned token
  // removes the observer again. Observers must not change the clock themselves.
  using Observer = std::function<void()>;
  static std::uint64_t addObserver(Observer observer);
  static void removeObserver(std::uint64_t token);
};

}  // namespace foundation
