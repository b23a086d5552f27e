#pragma once
// A first request and its necessary parts timed in the same process. On a shared or virtual
// machine one process may run the same code 1.5 times slower than the next (seen here: an
// image request at 5.4 ms in one process, 9.3 ms in another), so a ratio between a child's
// first request and parts timed in another process mixes two speeds. The child times its parts
// right after its first request instead, and the ratio is taken per process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The per-child ratios of a first-request benchmark, gathered child by child.
//   paired  the child's request over its parts timed right after it in the same process
//   cold    the child's request over the same parts done first thing by the next process
struct FirstRequestRatios {
  std::vector<double> paired, pairedParts, cold, coldParts;

  void addPaired(double firstMs, double partsMs) {
    if (partsMs <= 0) return;
    paired.push_back(firstMs / partsMs);
    pairedParts.push_back(partsMs);
  }
  void addCold(double firstMs, double partsMs) {
    if (partsMs <= 0) return;
    cold.push_back(firstMs / partsMs);
    coldParts.push_back(partsMs);
  }
  // The first request with its process's start, from the fork to the request's end, and the
  // parts of that start: what came before the request, imaging::start alone.
  std::vector<double> withStart, beforeRequest, imagingStart;
  void addStart(double forkedAt, double firstMs, double imagingStartMs, double requestEndedAt) {
    if (forkedAt <= 0 || requestEndedAt <= forkedAt) return;
    withStart.push_back((requestEndedAt - forkedAt) * 1e3);
    beforeRequest.push_back((requestEndedAt - forkedAt) * 1e3 - firstMs);
    imagingStart.push_back(imagingStartMs);
  }

  // Their medians as the benchmark's counters.
  void report(benchmark::State& state) const {
    state.counters["withStartMs"] = median(withStart);
    state.counters["startMs"] = median(beforeRequest);
    state.counters["imagingStartMs"] = median(imagingStart);
    state.counters["pairedPartsMs"] = median(pairedParts);
    state.counters["pairedRatio"] = median(paired);
    state.counters["coldPartsMs"] = median(coldParts);
    state.counters["coldRatio"] = median(cold);
  }
};

// The summary line of the first request with its process's start (medians; 0: not measured).
inline void printFirstRequestWithStart(double withStartMs, double startMs, double imagingStartMs, double aloneMs) {
  if (withStartMs <= 0) return;
  std::printf(
      "first request with its process's start (fork to the request's end): %.2f ms = %.2f ms of start "
      "(exec, loading, imaging::start %.2f ms) + the request; the request alone %.2f ms\n",
      withStartMs, startMs, imagingStartMs, aloneMs);
}

// The summary lines for the two median ratios (0: not measured); `parts` names the parts.
inline void printFirstRequestRatios(double paired, double cold, const char* parts) {
  if (paired > 0)
    std::printf(
        "paired: first request / %s timed after it in the same process = %.3f "
        "(median over the children; goal <= 1.3)\n",
        parts, paired);
  if (cold > 0)
    std::printf(
        "cold: first request / %s done first thing by the next process = %.3f "
        "(median over the pairs; goal <= 1.3)\n",
        parts, cold);
}

}  // namespace bench
