// The predictive widget's timeline request on a real library beside its necessary parts, and
// the lock-screen view's two counts on a large library.
//
//   FirstTimelineRequest   the first request of a process (batch: fetch, pick, three photos at
//                          256; four names; three colourings; the entry), each iteration in a
//                          new process started from this program, timed there around the
//                          request alone; it also reports what the request added to the
//                          process's peak memory (ru_maxrss after minus before), and the
//                          request with its process's start, from the fork to the request's
//                          end (counters withStartMs, startMs, imagingStartMs; until this
//                          version only the request alone was reported)
//   ThreeRequests256       the three image requests at 256 of the photos that request showed
//   ThreeFilterCalls       the three colourings of those photos with their looks
//   WarmTimelineRequest    a request while the coloured photos are cached (nothing coloured)
//   LockscreenBody         the lock-screen view's body alone (its two counts and the tree)
//   LockscreenCounts       the lock-screen view built and laid out on a 100,000-asset library
//                          (photo and video counts read anew each time)
//
// Processes on a shared machine run the same code at speeds up to 1.7 times apart, so a
// child's request against parts timed in this process mixes two speeds; two more ratios are
// taken per child, and their medians reported:
//   paired  the child times the parts (the three requests at 256 and the three colourings it
//           showed; medians of a few runs) right after its request, in its own process
//   cold    the next process does the same parts first thing, once (the library opened and
//           the assets fetched before its clock starts)
//
// Run: VELORA_PHOTO_LIBRARY=out/library build/bin/predictive_bench
// (the bundle is found beside the build's modules; the lock-screen library is made in a
// temporary folder).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LUTFilter/CIFilterLut.h"
#include "LockscreenWidget/LockscreenEntryView.h"
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "PredictiveWidget/PredictiveProvider.h"
#include "common/FirstRequestChild.h"
#include "common/ImageLibrary.h"
#include "common/PairedParts.h"
#include "common/ProcessMeasures.h"
#include "common/SummaryFigures.h"
#include "foundation/Bundle.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "imaging/Codecs.h"
#include "photos/Library.h"
#include "photos/PHAsset.h"
#include "photos/PHPhotoLibrary.h"
#include "views/Layout.h"
#include "widgets/Family.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBatch = 3;

struct ChildReport {
  bench::ChildStart start;  // the process's start, for the first request with it
  double seconds = 0;
  double cpuSeconds = 0;
  long addedKilobytes = 0;
  long peakKilobytes = 0;
  int photos = 0;
  double partsMs = 0;         // the three requests and the three colourings, timed after the request
  double coldRequestsMs = 0;  // in a parts child: the process's first three requests at 256
  double coldFiltersMs = 0;   // in a parts child: the process's first three colourings
  char identifiers[kBatch][160] = {};
  char filters[kBatch][64] = {};
};

ChildReport lastChild;

using bench::cpuSeconds;
using bench::peakKilobytes;
using bench::useBuildBundle;

PredictiveEntry timelineEntry() {
  PredictiveEntry entry;
  PredictiveProvider().getTimeline(
      FiltersConfigurationIntent::init(), {},
      [&](widgets::Timeline<PredictiveEntry> timeline) { entry = timeline.entries.at(0); });
  return entry;
}

std::vector<imaging::Image> request256(const std::vector<std::shared_ptr<photos::PHAsset>>& assets);

int runChild(int fd) {
  useBuildBundle();
  foundation::LogCapture quiet;
  ChildReport report;
  const long before = peakKilobytes();
  const double cpuBefore = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  PredictiveEntry entry = timelineEntry();
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.start = bench::childStart();
  report.start.requestEndedAt = bench::monotonicSeconds();
  report.cpuSeconds = cpuSeconds() - cpuBefore;
  report.peakKilobytes = peakKilobytes();
  report.addedKilobytes = report.peakKilobytes - before;
  report.photos = static_cast<int>(entry.arrImages.size());
  for (int k = 0; k < kBatch && k < report.photos; ++k) {
    std::snprintf(report.identifiers[k], sizeof report.identifiers[k], "%s", entry.arrIds[k].c_str());
    std::snprintf(report.filters[k], sizeof report.filters[k], "%s", entry.arrFilters[k].c_str());
  }
  std::vector<std::shared_ptr<photos::PHAsset>> assets;
  for (int k = 0; k < report.photos && k < kBatch; ++k) {
    auto fetched = photos::PHAsset::fetchAssetsWithLocalIdentifiers({entry.arrIds[k]});
    if (fetched.count() > 0) assets.push_back(fetched.firstObject());
  }
  if (assets.size() == kBatch) {
    const auto photos = request256(assets);
    report.partsMs =
        bench::medianMilliseconds(bench::kPartRepeats, [&] { benchmark::DoNotOptimize(request256(assets)); }) +
        bench::medianMilliseconds(bench::kPartRepeats, [&] {
          for (int k = 0; k < kBatch; ++k)
            benchmark::DoNotOptimize(CIFilterLut::shared()->metodoFiltroSemplice(entry.arrFilters[k], photos[k]));
          quiet.clear();
        });
  }
  return bench::sendFirstRequestReport(fd, report);
}

// The cold-parts child: the process's first three requests at 256 and its first three colourings,
// each group timed; the assets are fetched (the library opened) before. `arguments` holds the
// three identifiers, then the three looks.
int runPartsChild(int fd, char** arguments) {
  useBuildBundle();
  foundation::LogCapture quiet;
  ChildReport report;
  std::vector<std::shared_ptr<photos::PHAsset>> assets;
  for (int k = 0; k < kBatch; ++k) {
    auto fetched = photos::PHAsset::fetchAssetsWithLocalIdentifiers({arguments[k]});
    if (fetched.count() == 0) return 1;
    assets.push_back(fetched.firstObject());
  }
  const auto start = std::chrono::steady_clock::now();
  const auto photos = request256(assets);
  const auto requested = std::chrono::steady_clock::now();
  for (int k = 0; k < kBatch; ++k)
    benchmark::DoNotOptimize(CIFilterLut::shared()->metodoFiltroSemplice(arguments[kBatch + k], photos[k]));
  const auto filtered = std::chrono::steady_clock::now();
  report.coldRequestsMs = std::chrono::duration<double, std::milli>(requested - start).count();
  report.coldFiltersMs = std::chrono::duration<double, std::milli>(filtered - requested).count();
  return bench::sendFirstRequestReport(fd, report);
}

void FirstTimelineRequest(benchmark::State& state) {
  long maxAdded = 0, maxPeak = 0;
  double cpu = 0;
  bench::FirstRequestRatios ratios;
  for (auto _ : state) {
    ChildReport report;
    double forkedAt = 0;
    if (!bench::runFirstRequestChild(report, {}, &forkedAt)) {
      state.SkipWithError("the child process failed");
      return;
    }
    if (report.photos != kBatch) {
      state.SkipWithError("the library gave fewer than three coloured photos (too few large photos?)");
      return;
    }
    state.SetIterationTime(report.seconds);
    maxAdded = std::max(maxAdded, report.addedKilobytes);
    maxPeak = std::max(maxPeak, report.peakKilobytes);
    cpu += report.cpuSeconds;
    ratios.addPaired(report.seconds * 1e3, report.partsMs);
    ratios.addStart(forkedAt, report.seconds * 1e3, report.start.imagingStartMs, report.start.requestEndedAt);
    // Right after, a new process does the same parts cold, with the same photos and looks.
    std::vector<std::string> arguments{"parts"};
    for (int k = 0; k < kBatch; ++k) arguments.emplace_back(report.identifiers[k]);
    for (int k = 0; k < kBatch; ++k) arguments.emplace_back(report.filters[k]);
    ChildReport parts;
    if (bench::runFirstRequestChild(parts, arguments))
      ratios.addCold(report.seconds * 1e3, parts.coldRequestsMs + parts.coldFiltersMs);
    lastChild = report;
  }
  ratios.report(state);
  state.counters["addedPeakMB"] = static_cast<double>(maxAdded) / 1024.0;
  state.counters["peakMB"] = static_cast<double>(maxPeak) / 1024.0;
  state.counters["childCpuMs"] = state.iterations() ? cpu * 1e3 / static_cast<double>(state.iterations()) : 0;
}

std::vector<std::shared_ptr<photos::PHAsset>> shownAssets() {
  std::vector<std::shared_ptr<photos::PHAsset>> assets;
  for (int k = 0; k < lastChild.photos; ++k) {
    auto fetched = photos::PHAsset::fetchAssetsWithLocalIdentifiers({lastChild.identifiers[k]});
    if (fetched.count() == 0) return {};
    assets.push_back(fetched.firstObject());
  }
  return assets;
}

// The batch's own image request (256 x 256, aspect fit, fast resize), on an instance that is
// not the process-wide one.
std::vector<imaging::Image> request256(const std::vector<std::shared_ptr<photos::PHAsset>>& assets) {
  mySinglePhotoManagerWidget manager;
  std::vector<imaging::Image> images;
  for (const auto& asset : assets) images.push_back(manager.metodoRequestImage(asset, 256));
  return images;
}

void ThreeRequests256(benchmark::State& state) {
  auto assets = shownAssets();
  if (assets.size() != kBatch) {
    state.SkipWithError("the first request showed no photos");
    return;
  }
  foundation::LogCapture quiet;
  for (auto _ : state) {
    benchmark::DoNotOptimize(request256(assets));
    quiet.clear();
  }
}

void ThreeFilterCalls(benchmark::State& state) {
  auto assets = shownAssets();
  if (assets.size() != kBatch) {
    state.SkipWithError("the first request showed no photos");
    return;
  }
  foundation::LogCapture quiet;
  const auto photos = request256(assets);
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k)
      benchmark::DoNotOptimize(CIFilterLut::shared()->metodoFiltroSemplice(lastChild.filters[k], photos[k]));
    quiet.clear();
  }
}

// The clock is held still, so the clear task never falls due: every request finds the cache.
void WarmTimelineRequest(benchmark::State& state) {
  foundation::LogCapture quiet;
  foundation::Clock::set(foundation::Clock::now());
  const PredictiveEntry first = timelineEntry();
  if (first.arrImages.size() != kBatch) {
    state.SkipWithError("no coloured photos");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(timelineEntry());
    quiet.clear();
  }
  foundation::Clock::useSystem();
}

// 100,000 records (90,000 images, 10,000 videos) stored straight into the index.
class CountsLibrary {
 public:
  CountsLibrary() {
    folder_ = fs::temp_directory_path() / ("predictive-bench-lock-" + std::to_string(getpid()));
    auto library = photos::Library::open(folder_, photos::Library::OpenMode::create);
    if (!library) return;
    for (int i = 0; i < 100'000; ++i) {
      const int mediaType = i % 10 == 0 ? photos::PHAssetMediaTypeVideo : photos::PHAssetMediaTypeImage;
      photos::AssetRecord record;
      char identifier[64];
      std::snprintf(identifier, sizeof identifier, "%08d-0000-4000-8000-%012d/L0/001", mediaType, i);
      record.localIdentifier = identifier;
      record.mediaType = mediaType;
      record.pixelWidth = 4032;
      record.pixelHeight = 3024;
      record.creationDate = foundation::Date{1.7e9 + i};
      record.originalPath = (folder_ / ("asset" + std::to_string(i))).string();
      if (!(*library)->storeAsset(record, {})) return;
    }
    ready_ = (*library)->setAuthorizationStatus(photos::PHAuthorizationStatusAuthorized).ok();
  }
  ~CountsLibrary() { fs::remove_all(folder_); }
  bool ready() const { return ready_; }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
  bool ready_ = false;
};

CountsLibrary& countsLibrary() {
  static CountsLibrary library;
  return library;
}

// The view's body alone: the two counts and the tree, not laid out.
void LockscreenBody(benchmark::State& state) {
  const fs::path previous = photos::PHPhotoLibrary::libraryPath();
  if (!countsLibrary().ready()) {
    state.SkipWithError("could not build the 100,000-asset library");
    return;
  }
  photos::PHPhotoLibrary::setLibraryPath(countsLibrary().folder());
  for (auto _ : state) benchmark::DoNotOptimize(LockscreenEntryView{LockSimpleEntry{foundation::Clock::now()}}.body());
  photos::PHPhotoLibrary::setLibraryPath(previous);
}

void LockscreenCounts(benchmark::State& state) {
  const fs::path previous = photos::PHPhotoLibrary::libraryPath();
  if (!countsLibrary().ready()) {
    state.SkipWithError("could not build the 100,000-asset library");
    return;
  }
  photos::PHPhotoLibrary::setLibraryPath(countsLibrary().folder());
  const auto size = widgets::metrics(widgets::WidgetFamily::accessoryRectangular).size;
  std::string counts;
  for (auto _ : state) {
    views::LayoutResult result =
        views::layout(LockscreenEntryView{LockSimpleEntry{foundation::Clock::now()}}.body(), size);
    benchmark::DoNotOptimize(result);
    counts = result.elements.size() > 0 ? "" : "none";
    for (const auto& element : result.elements)
      if (element.text) counts += *element.text + " ";
  }
  state.SetLabel("drawn: " + counts);
  photos::PHPhotoLibrary::setLibraryPath(previous);
}

BENCHMARK(FirstTimelineRequest)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeRequests256)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(ThreeFilterCalls)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(WarmTimelineRequest)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(LockscreenBody)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(LockscreenCounts)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Console output plus the figures the widgets are held to.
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
      const double first = get("FirstTimelineRequest"), requests = get("ThreeRequests256"),
                   filters = get("ThreeFilterCalls");
      const char* what = wall ? "wall" : "cpu";
      if (requests > 0 && filters > 0)
        std::printf("%s: first request / (three requests at 256 + three filter calls) = %.3f (goal <= 1.3)\n", what,
                    first / (requests + filters));
    }
    bench::printFirstRequestWithStart(
        figures_.counter("FirstTimelineRequest", "withStartMs"), figures_.counter("FirstTimelineRequest", "startMs"),
        figures_.counter("FirstTimelineRequest", "imagingStartMs"), figures_.realTime("FirstTimelineRequest"));
    bench::printFirstRequestRatios(figures_.counter("FirstTimelineRequest", "pairedRatio"),
                                   figures_.counter("FirstTimelineRequest", "coldRatio"), "its parts");
    if (figures_.find("WarmTimelineRequest"))
      std::printf("warm request = %.3f ms (goal < 1)\n", figures_.realTime("WarmTimelineRequest") / 1e3);
    if (figures_.find("LockscreenCounts"))
      std::printf("lock-screen drawing = %.3f ms (goal < 5)\n", figures_.realTime("LockscreenCounts"));
    std::printf("first request added to peak memory: %.1f MB (goal < 30)\n",
                figures_.counter("FirstTimelineRequest", "addedPeakMB"));
  }

 private:
  bench::SummaryFigures figures_;  // each benchmark's median, or its one run
};

}  // namespace

int main(int argc, char** argv) {
  // As the host's main does, before the extension's first request.
  if (!bench::startImageLibrary()) return 1;
  if (argc >= 3 && std::strcmp(argv[1], bench::kFirstRequestChildFlag) == 0) {
    if (argc == 4 + 2 * kBatch && std::strcmp(argv[3], "parts") == 0)
      return runPartsChild(std::atoi(argv[2]), argv + 4);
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
