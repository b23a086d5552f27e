#pragma once
// A first request and its necessary parts timed in the same process. On a shared or virtual
// machine one process may run the same code 1.5 times slower than the next (seen here: an
// image request at 5.4 ms in one process, 9.3 ms in another), so a ratio between a child's
// first request and parts timed in another process mixes two speeds. The child times its parts
// right after its first request instead, and the ratio is taken per process.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// How often a child repeats each part after its first request; the median counts.
inline constexpr int kPartRepeats = 9;

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median wall time of `times` runs of `work`, in milliseconds.
template <class Work>
double medianMilliseconds(int times, Work&& work) {
  std::vector<double> runs;
  for (int i = 0; i < times; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return median(std::move(runs));
}

}  // namespace bench
