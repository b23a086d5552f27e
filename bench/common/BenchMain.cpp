// The main of the benchmark programs that need nothing more: the image library started as the
// hosts start it, then the benchmarks.
#include <benchmark/benchmark.h>

#include "common/ImageLibrary.h"

int main(int argc, char** argv) {
  if (!bench::startImageLibrary()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
