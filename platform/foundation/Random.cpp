/*
 * Keeps one 64-bit Mersenne Twister engine for the process; reseeding and drawing both run under
 * its mutex.
 */
#include "foundation/Random.h"

#include "foundation/ThreadAnnotations.h"

namespace foundation {

Random& Random::shared() {
  static Random instance;
  return instance;
}

Random::Random() {
  std::random_device entropy;
  std::seed_seq seeds{entropy(), entropy(), entropy(), entropy()};
  engine_.seed(seeds);
}

void Random::seed(std::uint64_t value) {
  MutexLock lock(mutex_);
  engine_.seed(value);
}

std::uint64_t Random::below(std::uint64_t bound) {
  // Without this, bound - 1 would wrap to the largest 64-bit value and allow every result.
  if (bound == 0) return 0;
  std::uniform_int_distribution<std::uint64_t> distribution(0, bound - 1);
  MutexLock lock(mutex_);
  return distribution(engine_);
}

}  // namespace foundation
