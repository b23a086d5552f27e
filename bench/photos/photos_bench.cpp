// Peers side by side in one run:
//  - RequestImage/<side>: mySinglePhotoManagerWidget::metodoRequestImage of the 16 MP
//    progressive demo photo (served from its derivative) against VipsThumbnail/<side>, the same
//    work done by libvips' thumbnailer: vips_thumbnail, with shrink-on-load, of the same file the
//    request decodes (the derivative) to the same size the request gives, its pixels written to
//    memory (the request keeps its picture in memory too), libvips started as the image library
//    starts it (one thread per operation, no operation cache). Until this version the peer read
//    the original and wrote a JPEG file, on libvips' default threads: other work than the
//    request's. Counter peak_MB: peak
//    resident memory above the level just before the call (peak reset through
//    /proc/self/clear_refs).
//  - Import200/threads:N/warm:W against VipsThumbnail640/threads:N/warm:W: importing 200 new
//    photos (derivative, hash, metadata, index) into a new library on N import threads, against
//    what `vipsthumbnail -s 640` does for each of the same files (vips_thumbnail to 640, saved as
//    a JPEG file) on N threads, one file at a time each. With warm:0, the headline, every file's
//    pages are dropped from the page cache before each run, as for photos just copied in or
//    found on disk; warm:1 reads them from memory. libjpeg_floor.sh beside this file gives the
//    floor under both: libjpeg-turbo decoding the same photos at the DCT scale alone.
//  - FetchNewest1000: the newest-images fetch (sorted, images only, limit 1000) of an index
//    of 100,000 assets.
// Photos come from /usr/share/backgrounds (lomiri-wallpapers-16.04, mate-backgrounds). Every
// scratch file lives in one folder under the temporary directory, removed when the run ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <vips/vips8>

#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "common/ImageLibrary.h"
#include "photos/Decode.h"
#include "photos/Importer.h"
#include "photos/Library.h"
#include "photos/PHAsset.h"
#include "photos/PHPhotoLibrary.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProgressive16MP = "/usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg";

fs::path scratch() {
  static fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("velora-photos-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

// Peak resident memory of one call in a fresh process: this program run again with
// "--peak WHAT SIDE [LIBRARY]" starts libvips, opens what it needs, then measures the call
// alone (peak reset through /proc/self/clear_refs) and prints the MB above its level before.
double peakInFreshProcess(const std::string& what, int side, const fs::path& library = {}) {
  std::string command = "/proc/" + std::to_string(::getpid()) + "/exe";
  std::string line = "'" + fs::read_symlink(command).string() + "' --peak " + what + " " + std::to_string(side) +
                     (library.empty() ? "" : " '" + library.string() + "'");
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return -1;
  double megabytes = -1;
  if (std::fscanf(pipe, "%lf", &megabytes) != 1) megabytes = -1;
  ::pclose(pipe);
  return megabytes;
}

template <class Work>
double peakMegabytesAbove(Work&& work) {
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  long before = statusKilobytes("VmRSS:");
  work();
  long peak = statusKilobytes("VmHWM:");
  return static_cast<double>(peak - before) / 1024.0;
}

// A library holding only the 16 MP progressive photo.
std::shared_ptr<photos::PHAsset> progressiveAsset() {
  static std::shared_ptr<photos::PHAsset> asset = []() -> std::shared_ptr<photos::PHAsset> {
    fs::path folder = scratch() / "one";
    fs::create_directories(folder / "photos");
    fs::copy_file(kProgressive16MP, folder / "photos/progressive.jpg", fs::copy_options::overwrite_existing);
    auto library = photos::Library::open(folder / "library", photos::Library::OpenMode::create);
    if (!library) return nullptr;
    (void)(*library)->setAuthorizationStatus(3);
    (void)photos::importFolder(**library, folder / "photos");
    photos::PHPhotoLibrary::setLibraryPath(folder / "library");
    return photos::PHAsset::fetchAssetsWithOptions().firstObject();
  }();
  return asset;
}

void RequestImage(benchmark::State& state) {
  auto asset = progressiveAsset();
  if (!asset) return state.SkipWithError("no demo photo (install lomiri-wallpapers-16.04)");
  mySinglePhotoManagerWidget manager;
  int side = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(manager.metodoRequestImage(asset, side));
  state.counters["peak_MB"] = peakInFreshProcess("request", side, photos::PHPhotoLibrary::libraryPath());
}

// The picture the request gives at `side`: the file it decodes (the derivative, which holds
// every side asked here) and the size it fits that file to.
struct RequestedPicture {
  fs::path file;
  int width = 0;
  int height = 0;
};

RequestedPicture requestedPicture(const std::shared_ptr<photos::PHAsset>& asset, int side) {
  if (!asset) return {};
  auto image = mySinglePhotoManagerWidget().metodoRequestImage(asset, side);
  if (!image || image->isEmpty()) return {};
  return {asset->record().derivativePath, image->pixelWidth(), image->pixelHeight()};
}

// libvips' thumbnailer into memory: `file` shrunk on load and fitted to width x height.
void thumbnailToMemory(const RequestedPicture& picture) {
  vips::VImage thumbnail = vips::VImage::thumbnail(picture.file.c_str(), picture.width,
                                                   vips::VImage::option()->set("height", picture.height));
  std::size_t size = 0;
  g_free(thumbnail.write_to_memory(&size));
}

void VipsThumbnail(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const RequestedPicture picture = requestedPicture(progressiveAsset(), side);
  if (picture.file.empty()) return state.SkipWithError("no demo photo (install lomiri-wallpapers-16.04)");
  for (auto _ : state) thumbnailToMemory(picture);
  state.counters["peak_MB"] = peakInFreshProcess("thumbnail", side, photos::PHPhotoLibrary::libraryPath());
}

// What `vipsthumbnail -s side` does for one file: shrunk on load, saved as a JPEG file.
void thumbnailFromOriginal(const fs::path& original, int side, const fs::path& output) {
  vips::VImage thumbnail = vips::VImage::thumbnail(original.c_str(), side, vips::VImage::option()->set("height", side));
  thumbnail.jpegsave(output.c_str());
}

// 200 distinct photos: the demo photographs in turn, each copy made unique by bytes after
// the end of its JPEG data (which decoders ignore), so none is a duplicate of another. Written
// through to disk, so that their pages can be dropped from the page cache.
const std::vector<fs::path>& twoHundredPhotos() {
  static std::vector<fs::path> files = [] {
    std::vector<fs::path> sources;
    for (const fs::path folder : {"/usr/share/backgrounds", "/usr/share/backgrounds/mate/nature"})
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".jpg") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    std::vector<fs::path> made;
    if (sources.empty()) return made;
    fs::path folder = scratch() / "two-hundred";
    fs::create_directories(folder);
    for (int i = 0; i < 200; ++i) {
      fs::path target = folder / ("photo" + std::to_string(i) + ".jpg");
      fs::copy_file(sources[static_cast<std::size_t>(i) % sources.size()], target,
                    fs::copy_options::overwrite_existing);
      std::ofstream(target, std::ios::app | std::ios::binary) << "copy " << i;
      made.push_back(target);
    }
    ::sync();
    return made;
  }();
  return files;
}

// Drops the files' pages from the page cache (they are clean: written through by sync()).
void dropFromPageCache(const std::vector<fs::path>& files) {
  for (const auto& file : files) {
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// Runs `work(i)` for every file index on `threads` threads, each taking the next file.
template <class Work>
void onThreads(std::size_t count, int threads, Work work) {
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i; (i = next++) < count;) work(i);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (auto& thread : pool) thread.join();
}

void Import200(benchmark::State& state) {
  const auto& files = twoHundredPhotos();
  if (files.empty()) return state.SkipWithError("no demo photos");
  photos::ImportOptions options;
  options.threads = static_cast<std::size_t>(state.range(0));
  const bool warm = state.range(1) != 0;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path folder = scratch() / ("import-" + std::to_string(run++));
    auto library = photos::Library::open(folder, photos::Library::OpenMode::create);
    if (!warm) dropFromPageCache(files);
    state.ResumeTiming();
    auto summary = photos::importFolder(**library, files.front().parent_path(), options);
    if (!summary || summary->imported != files.size()) state.SkipWithError("import did not take every photo");
    state.PauseTiming();
    library->reset();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}

void VipsThumbnail640(benchmark::State& state) {
  const auto& files = twoHundredPhotos();
  if (files.empty()) return state.SkipWithError("no demo photos");
  const int threads = static_cast<int>(state.range(0));
  const bool warm = state.range(1) != 0;
  const fs::path folder = scratch() / "thumbnails";
  fs::create_directories(folder);
  for (auto _ : state) {
    state.PauseTiming();
    if (!warm) dropFromPageCache(files);
    state.ResumeTiming();
    onThreads(files.size(), threads, [&](std::size_t i) {
      thumbnailFromOriginal(files[i], 640, folder / ("tn_photo" + std::to_string(i) + ".jpg"));
    });
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}

// An index of 100,000 assets (90% images), made in the scratch folder.
void FetchNewest1000(benchmark::State& state) {
  fs::path folder = scratch() / "index-100000";
  auto library = photos::Library::open(folder, photos::Library::OpenMode::create);
  if (!library) return state.SkipWithError(library.error().message.c_str());
  if ((*library)->countAssets(std::nullopt, false).value() < 100000) {
    for (int i = 0; i < 100000; ++i) {
      photos::AssetRecord record;
      char id[64];
      std::snprintf(id, sizeof id, "%08X-0000-4000-8000-%012d/L0/001", i * 2654435761u, i);
      record.localIdentifier = id;
      record.mediaType = i % 10 == 0 ? 2 : 1;
      record.pixelWidth = 4000;
      record.pixelHeight = 3000;
      record.creationDate = foundation::Date{1.6e9 + static_cast<double>((i * 7919) % 100000) * 600};
      record.originalPath = (folder / ("originals/" + std::to_string(i) + ".jpg")).string();
      record.fileSize = 1;
      (void)(*library)->storeAsset(record, {});
    }
    (void)(*library)->setAuthorizationStatus(3);
  }
  photos::PHPhotoLibrary::setLibraryPath(folder);
  photos::PHFetchOptions options;
  options.setSortDescriptors({photos::NSSortDescriptor::sortDescriptorWithKey("creationDate", false)});
  options.setPredicate(photos::NSPredicate::predicateWithFormat("mediaType == %d", {1}));
  options.setFetchLimit(1000);
  for (auto _ : state) {
    auto result = photos::PHAsset::fetchAssetsWithOptions(options);
    if (result.count() != 1000) state.SkipWithError("the fetch did not give 1000 assets");
    benchmark::DoNotOptimize(result);
  }
}

}  // namespace

BENCHMARK(RequestImage)->Arg(612)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(VipsThumbnail)->Arg(612)->Arg(256)->Unit(benchmark::kMillisecond);
// Each pair at one thread count side by side; the cold runs (warm:0) are the headline. Time is
// wall-clock, CPU the whole process's (libvips works on threads of its own).
void importThreads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads", "warm"});
  for (int threads : {1, 2, 4, 8}) b->Args({threads, 0});
  b->Args({1, 1});
}
BENCHMARK(Import200)
    ->Apply(importThreads)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(VipsThumbnail640)
    ->Apply(importThreads)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(FetchNewest1000)->Unit(benchmark::kMillisecond);

// The child of peakInFreshProcess.
int measurePeak(const std::string& what, int side, const char* library) {
  photos::PHPhotoLibrary::setLibraryPath(library ? library : "");
  auto asset = photos::PHAsset::fetchAssetsWithOptions().firstObject();
  if (!asset) return 1;
  if (what == "request") {
    mySinglePhotoManagerWidget manager;
    std::printf("%.2f\n",
                peakMegabytesAbove([&] { benchmark::DoNotOptimize(manager.metodoRequestImage(asset, side)); }));
  } else {
    const RequestedPicture picture = requestedPicture(asset, side);
    if (picture.file.empty()) return 1;
    std::printf("%.2f\n", peakMegabytesAbove([&] { thumbnailToMemory(picture); }));
  }
  return 0;
}

int main(int argc, char** argv) {
  if (!bench::startImageLibrary()) return 1;
  // The peers call libvips themselves: started as the image library starts it (one thread per
  // operation, as each request and each import thread has one, no operation cache).
  if (auto started = imaging::startHeavyCodecs(); !started) {
    std::fprintf(stderr, "%s\n", started.error().message.c_str());
    return 1;
  }
  if (argc >= 4 && std::string(argv[1]) == "--peak")
    return measurePeak(argv[2], std::atoi(argv[3]), argc > 4 ? argv[4] : nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(scratch(), ec);
  return 0;
}
