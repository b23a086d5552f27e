// The deep-link parser on links of 64 KB to 4 MB made of schemes (the worst case for removing
// every "Velora://"), beside the erase-in-place removal it replaced, on the same links. The
// parser's log lines go to a capture, as they would to a pipe.
#include <benchmark/benchmark.h>

#include <string>

#include "PhotoManager/DeepLink.h"
#include "foundation/Log.h"

namespace {

std::string linkOfSchemes(std::size_t bytes) {
  std::string link;
  while (link.size() < bytes) link += "Velora://";
  return link + "id_film1.png_0";
}

void BM_ParseDeepLink(benchmark::State& state) {
  const std::string link = linkOfSchemes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    foundation::LogCapture capture;
    benchmark::DoNotOptimize(parseDeepLink(link));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * link.size()));
}
BENCHMARK(BM_ParseDeepLink)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond);

// The removal alone as it was done before: erase each match and search again from there.
void BM_EraseInPlaceRemoval(benchmark::State& state) {
  const std::string link = linkOfSchemes(static_cast<std::size_t>(state.range(0)));
  const std::string part = "Velora://";
  for (auto _ : state) {
    std::string text = link;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
      text.erase(at, part.size());
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * link.size()));
}
BENCHMARK(BM_EraseInPlaceRemoval)->RangeMultiplier(4)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
