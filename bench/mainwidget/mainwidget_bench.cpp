// The main widget's timeline request on a real library, beside its two necessary parts.
//
//   FirstTimelineRequest  the first request of a process (refresh: fetch, pick, load at 612;
//                         one look; the entry), each iteration in a new process started from
//                         this program, timed inside that process around the request alone
//   RequestImage612       the image request at 612 x 612 of the photo the first request showed
//   FilterCall            one look applied to that 612 photo, the looks in turn (all 54, as
//                         users see them: the filter's bounded cache in its real state)
//   LaterTimelineRequest  a request once the process has refreshed (one look and the entry),
//                         each followed by a filter call with its look, untimed, for the ratio
//
// The first request's child also reports what it added to the process's peak memory
// (ru_maxrss after the request minus before), and the request with its process's start: from
// the fork to the request's end (exec, loading this program's libraries, static constructors,
// imaging::start, then the request), reported beside the request alone (counters withStartMs,
// startMs, imagingStartMs; until this version only the request alone was reported). The
// extension process's own start (widget-host serve) is bench/startup/cold_start_bench's. Processes on a shared machine
// run the same code at speeds up to 1.7 times apart, so a child's request against parts timed in this process mixes two
// speeds; two more ratios are taken per child, and their medians reported:
//   paired  the child times the two parts (the photo's request at 612, the filter call with the
//           look it showed; medians of a few runs) right after its request, in its process
//   cold    the next process does the same two parts first thing, once each (the library
//           opened and the asset fetched before its clock starts)
// The summary at the end gives the ratios.
//
// Run: VELORA_PHOTO_LIBRARY=out/library build/bin/mainwidget_bench
// (the library defaults to the user's own; the bundle is found beside the build's modules).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "LUTFilter/CIFilterLut.h"
#include "LUTFilter/FilterCatalogue.h"
#include "MainWidget/Provider.h"
#include "common/FirstRequestChild.h"
#include "common/ImageLibrary.h"
#include "common/PairedParts.h"
#include "common/ProcessMeasures.h"
#include "common/SummaryFigures.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "imaging/Codecs.h"
#include "photos/PHAsset.h"
#include "photos/PHImageManager.h"

namespace fs = std::filesystem;

namespace {

struct ChildReport {
  bench::ChildStart start;  // the process's start, for the first request with it
  double seconds = 0;
  double cpuSeconds = 0;  // every thread of the child, during the request
  long addedKilobytes = 0;
  double partsMs = 0;        // the request at 612 and the filter call, timed after the request; 0 without a photo
  double coldRequestMs = 0;  // in a parts child: the process's first request at 612
  double coldFilterMs = 0;   // in a parts child: the process's first filter call
  char identifier[256] = {};
  char filterName[64] = {};
};

ChildReport lastChild;

using bench::cpuSeconds;
using bench::peakKilobytes;
using bench::useBuildBundle;

SimpleEntry timelineEntry() {
  SimpleEntry entry;
  Provider().getTimeline(ConfigurationIntent::init(), {},
                         [&](widgets::Timeline<SimpleEntry> timeline) { entry = timeline.entries.at(0); });
  return entry;
}

imaging::Image request612(const photos::PHAsset& asset);

// The child: one first request, timed alone, then its parts; reported through the pipe.
int runChild(int fd) {
  useBuildBundle();
  foundation::LogCapture quiet;
  ChildReport report;
  const long before = peakKilobytes();
  const double cpuBefore = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  SimpleEntry entry = timelineEntry();
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.start = bench::childStart();
  report.start.requestEndedAt = bench::monotonicSeconds();
  report.cpuSeconds = cpuSeconds() - cpuBefore;
  report.addedKilobytes = peakKilobytes() - before;
  std::snprintf(report.identifier, sizeof report.identifier, "%s", entry.localIdentifier.c_str());
  std::snprintf(report.filterName, sizeof report.filterName, "%s", entry.filterName.c_str());
  auto fetched = photos::PHAsset::fetchAssetsWithLocalIdentifiers({entry.localIdentifier});
  if (fetched.count() > 0 && !entry.filterName.empty()) {
    const auto asset = fetched.firstObject();
    const imaging::Image photo = request612(*asset);
    report.partsMs =
        bench::medianMilliseconds(bench::kPartRepeats, [&] { benchmark::DoNotOptimize(request612(*asset)); }) +
        bench::medianMilliseconds(bench::kPartRepeats, [&] {
          benchmark::DoNotOptimize(CIFilterLut::shared()->metodoFiltroSemplice(entry.filterName, photo));
          quiet.clear();
        });
  }
  return bench::sendFirstRequestReport(fd, report);
}

// The cold-parts child: the process's first request at 612 of the photo and its first filter
// call with the look, each timed; the asset is fetched (the library opened) before.
int runPartsChild(int fd, const char* identifier, const char* look) {
  useBuildBundle();
  foundation::LogCapture quiet;
  ChildReport report;
  auto fetched = photos::PHAsset::fetchAssetsWithLocalIdentifiers({identifier});
  if (fetched.count() == 0) return 1;
  const auto asset = fetched.firstObject();
  const auto start = std::chrono::steady_clock::now();
  const imaging::Image photo = request612(*asset);
  const auto requested = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(CIFilterLut::shared()->metodoFiltroSemplice(look, photo));
  const auto filtered = std::chrono::steady_clock::now();
  report.coldRequestMs = std::chrono::duration<double, std::milli>(requested - start).count();
  report.coldFilterMs = std::chrono::duration<double, std::milli>(filtered - requested).count();
  return bench::sendFirstRequestReport(fd, report);
}

void FirstTimelineRequest(benchmark::State& state) {
  long maxAdded = 0;
  double cpu = 0;
  bench::FirstRequestRatios ratios;
  for (auto _ : state) {
    ChildReport report;
    double forkedAt = 0;
    if (!bench::runFirstRequestChild(report, {}, &forkedAt)) {
      state.SkipWithError("the child process failed");
      return;
    }
    state.SetIterationTime(report.seconds);
    maxAdded = std::max(maxAdded, report.addedKilobytes);
    cpu += report.cpuSeconds;
    ratios.addPaired(report.seconds * 1e3, report.partsMs);
    ratios.addStart(forkedAt, report.seconds * 1e3, report.start.imagingStartMs, report.start.requestEndedAt);
    // Right after, a new process does the same two parts cold, with the same photo and look.
    ChildReport parts;
    if (report.identifier[0] && report.filterName[0] &&
        bench::runFirstRequestChild(parts, {"parts", report.identifier, report.filterName})) {
      ratios.addCold(report.seconds * 1e3, parts.coldRequestMs + parts.coldFilterMs);
    }
    lastChild = report;
  }
  state.counters["addedPeakMB"] = static_cast<double>(maxAdded) / 1024.0;
  ratios.report(state);
  // The child's CPU time per request (all its threads), comparable with the CPU column of the
  // in-process benchmarks when the machine is busy.
  state.counters["childCpuMs"] = state.iterations() ? cpu * 1e3 / static_cast<double>(state.iterations()) : 0;
}

std::shared_ptr<photos::PHAsset> shownAsset() {
  auto fetched = photos::PHAsset::fetchAssetsWithLocalIdentifiers({lastChild.identifier});
  if (fetched.count() == 0) return nullptr;
  return fetched.firstObject();
}

imaging::Image request612(const photos::PHAsset& asset) {
  photos::PHImageRequestOptions options;
  options.setDeliveryMode(photos::PHImageRequestOptionsDeliveryModeHighQualityFormat);
  options.setSynchronous(true);
  options.setResizeMode(photos::PHImageRequestOptionsResizeModeFast);
  imaging::Image image = imaging::UIImage::empty();
  photos::PHCachingImageManager manager;
  manager.requestImageForAsset(asset, {612, 612}, photos::PHImageContentModeAspectFit, options,
                               [&](const imaging::Image& delivered) {
                                 if (delivered) image = delivered;
                               });
  return image;
}

void RequestImage612(benchmark::State& state) {
  auto asset = shownAsset();
  if (!asset) {
    state.SkipWithError("the first request showed no photo (empty or refused library?)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(request612(*asset));
}

void FilterCall(benchmark::State& state) {
  auto asset = shownAsset();
  if (!asset) {
    state.SkipWithError("the first request showed no photo");
    return;
  }
  const imaging::Image photo = request612(*asset);
  foundation::LogCapture quiet;
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CIFilterLut::shared()->metodoFiltroSemplice(lutfilter::lookName(n++ % lutfilter::kLookCount), photo));
    quiet.clear();
  }
}

// Each timed request is followed, untimed, by one filter call with the look it showed on its
// photo at 612, so the two are compared at the same moment of the process ("perFilterCall").
void LaterTimelineRequest(benchmark::State& state) {
  foundation::LogCapture quiet;
  timelineEntry();  // the process's first refresh
  std::string photoIdentifier;
  imaging::Image photo;
  double requests = 0, filters = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const SimpleEntry entry = timelineEntry();
    const double request = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(request);
    state.PauseTiming();
    if (entry.localIdentifier != photoIdentifier) {
      auto fetched = photos::PHAsset::fetchAssetsWithLocalIdentifiers({entry.localIdentifier});
      if (fetched.count() == 0) {
        state.SkipWithError("the request showed no photo");
        break;
      }
      photoIdentifier = entry.localIdentifier;
      photo = request612(*fetched.firstObject());
    }
    const auto filterStart = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CIFilterLut::shared()->metodoFiltroSemplice(entry.filterName, photo));
    filters += std::chrono::duration<double>(std::chrono::steady_clock::now() - filterStart).count();
    requests += request;
    quiet.clear();
    state.ResumeTiming();
  }
  state.counters["perFilterCall"] = filters > 0 ? requests / filters : 0;
}

BENCHMARK(FirstTimelineRequest)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(RequestImage612)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(FilterCall)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(LaterTimelineRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Console output plus the ratios the widget is held to.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) figures_.add(run);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const bool wall : {true, false}) {
      // The first request's CPU time is its child's, every thread of it.
      auto get = [&](const char* name) {
        if (wall) return figures_.realTime(name);
        return figures_.counter(name, "childCpuMs", figures_.cpuTime(name));
      };
      const double first = get("FirstTimelineRequest"), image = get("RequestImage612"), filter = get("FilterCall"),
                   later = get("LaterTimelineRequest");
      const char* what = wall ? "wall" : "cpu";
      if (image > 0 && filter > 0)
        std::printf("%s: first request / (request at 612 + filter call) = %.3f (goal <= 1.3)\n", what,
                    first / (image + filter));
      if (filter > 0)
        std::printf(
            "%s: later request / filter call over the 54 looks = %.3f (not the same cache state: the request "
            "reuses its look, the filter call cycles through the looks; the interleaved line below is)\n",
            what, later / filter);
    }
    bench::printFirstRequestWithStart(
        figures_.counter("FirstTimelineRequest", "withStartMs"), figures_.counter("FirstTimelineRequest", "startMs"),
        figures_.counter("FirstTimelineRequest", "imagingStartMs"), figures_.realTime("FirstTimelineRequest"));
    bench::printFirstRequestRatios(figures_.counter("FirstTimelineRequest", "pairedRatio"),
                                   figures_.counter("FirstTimelineRequest", "coldRatio"), "its two parts");
    if (const double laterPerFilter = figures_.counter("LaterTimelineRequest", "perFilterCall"); laterPerFilter > 0)
      std::printf(
          "interleaved: later request / filter call with its look, run after each request = %.3f "
          "(goal <= 1.2)\n",
          laterPerFilter);
  }

 private:
  bench::SummaryFigures figures_;  // each benchmark's median, or its one run
};

}  // namespace

int main(int argc, char** argv) {
  // As the host's main does, before the extension's first request.
  if (!bench::startImageLibrary()) return 1;
  if (argc >= 3 && std::strcmp(argv[1], bench::kFirstRequestChildFlag) == 0) {
    if (argc == 6 && std::strcmp(argv[3], "parts") == 0) return runPartsChild(std::atoi(argv[2]), argv[4], argv[5]);
    return runChild(std::atoi(argv[2]));
  }
  useBuildBundle();
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                 : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
