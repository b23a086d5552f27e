#pragma once
// Random: the one process-wide uniform random source. Seeded from system entropy; tests may
// seed it for repeatable draws. Thread-safe.
#include <cstdint>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "foundation/Export.h"
#include "foundation/ThreadAnnotations.h"

namespace foundation {

class VELORA_EXPORT Random {
 public:
  static Random& shared();

  void seed(std::uint64_t value);
  // A uniform integer in [0, bound); 0 when bound is 0.
  std::uint64_t below(std::uint64_t bound);

  // A uniform random permutation (Fisher-Yates, drawing from this source).
  template <class T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::size_t j = static_cast<std::size_t>(below(i));
      using std::swap;
      swap(items[i - 1], items[j]);
    }
  }

  // A uniform pick; REQUIRES: !items.empty().
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(below(items.size()))];
  }

 private:
  Random();
  Mutex mutex_;
  std::mt19937_64 engine_ GUARDED_BY(mutex_);
};

}  // namespace foundation
