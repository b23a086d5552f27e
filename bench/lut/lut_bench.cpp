// The look engine's costs. Every figure is reported as ms/MP (milliseconds per megapixel) so
// that sizes compare; "memcpy" is the one-thread copy limit (4 bytes in, 4 out per pixel).
//   Kernel/*      one thread, 64^3 cube, the same photo for every peer
//   Threaded/*    4000 x 3000 on 1 to 16 threads (ours: the persistent render pool), the last
//                 argument the thread count. ours_context makes a new picture per render, as a
//                 user's call does; ffmpeg writes into frames from its own pool, used again
//                 and again; ours_reused_target writes into one picture kept across renders
//                 (ffmpeg's condition); fresh_picture is the floor of any new picture (fill a
//                 new 48 MB buffer on the same threads, then release it: page faults and the
//                 kernel's zeroing); copy_reused is the memory-bandwidth limit (4 bytes in, 4
//                 out per pixel into a kept buffer).
//   LutDecode/*   a 512 x 512 LUT PNG at several zlib levels (ms per decode)
//   Look/*        a whole metodoFiltroSemplice call at 612 x 612 and its steps. whole_call
//                 cycles through the 54 looks, as users see them (the filter's bounded cache in
//                 its real state; until this version it repeated one look);
//                 whole_call_one_look repeats one look (every call finds its cube cached)
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>

#include "LUTFilter/CIFilterLut.h"
#include "LUTFilter/FilterCatalogue.h"
#include "LUTFilter/LutGeometry.h"
#include "bench_images.h"
#include "foundation/Bundle.h"
#include "foundation/Data.h"
#include "foundation/Log.h"
#include "imaging/CGImage.h"
#include "imaging/CIContext.h"
#include "imaging/CIFilter.h"
#include "imaging/CIImage.h"
#include "imaging/Codecs.h"
#include "imaging/ColorCubeKernel.h"
#include "imaging/ImageNamed.h"
#include "imaging/WorkerPool.h"
#include "peer_ffmpeg.h"
#include "peer_ocio.h"

namespace {

using imaging::ColorCubeKernel;
using imaging::ColorCubePath;

// Turns the run into ms/MP: the counter is divided by the elapsed seconds and then inverted. For
// 100 iterations of 12 megapixels the value is 1.2; over 6 seconds the rate is 0.2, and its
// inverse is 5 ms/MP, which is 60 ms for each 12-megapixel pass.
void reportPerMegapixel(benchmark::State& state, double pixels) {
  state.counters["ms/MP"] = benchmark::Counter(static_cast<double>(state.iterations()) * pixels / 1e6 / 1e3,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One output buffer as large as the photo's, made before the loop so that neither its allocation
// nor its zero fill is timed.
std::vector<std::uint8_t> outputFor(const imaging::Image& photo) {
  return std::vector<std::uint8_t>(photo->pixels()->bytes.size());
}

// Shared body of the three kernel benchmarks. The support check comes before any work because the
// path may need instructions this processor lacks. Photo, kernel and output are made before the
// loop, which leaves only the apply call in the timing.
void ours(benchmark::State& state, ColorCubePath path) {
  if (!ColorCubeKernel::supported(path)) {
    state.SkipWithError("not supported on this processor");
    return;
  }
  const imaging::Image photo = lutbench::photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto kernel = ColorCubeKernel::make(lutbench::lookCube().data(), 64);
  std::vector<std::uint8_t> out = outputFor(photo);
  const std::size_t pixels = out.size() / 4;
  for (auto _ : state) {
    kernel->apply(photo->pixels()->bytes.data(), out.data(), pixels, path);
    benchmark::DoNotOptimize(out.data());
  }
  reportPerMegapixel(state, static_cast<double>(pixels));
}

// These three name their path outright, so that each can be measured on the same machine; step 5
// below passes none and takes the default.
void BM_Kernel_ours_avx2(benchmark::State& state) { ours(state, ColorCubePath::avx2); }
void BM_Kernel_ours_sse41(benchmark::State& state) { ours(state, ColorCubePath::sse41); }
void BM_Kernel_ours_portable(benchmark::State& state) { ours(state, ColorCubePath::portable); }

void BM_Kernel_ocio(benchmark::State& state) {
  const imaging::Image photo = lutbench::photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Building the peer copies the whole cube and prepares a processor, so it is done once, ahead of
  // the timed loop.
  const lutbench::OcioPeer peer(lutbench::lookCube(), 64);
  std::vector<std::uint8_t> out = outputFor(photo);
  for (auto _ : state) {
    peer.apply(photo->pixels()->bytes.data(), out.data(), photo->pixelWidth(), photo->pixelHeight());
    benchmark::DoNotOptimize(out.data());
  }
  reportPerMegapixel(state, static_cast<double>(out.size() / 4));
}

// Writes the look as a .cube file on the first call and returns the same path afterwards, so all
// the ffmpeg benchmarks read one table.
std::filesystem::path cubeFile() {
  static const std::filesystem::path file = [] {
    auto path = lutbench::scratchDirectory() / "look.cube";
    lutbench::writeCubeFile(path, lutbench::lookCube(), 64);
    return path;
  }();
  return file;
}

// Shared body of the ffmpeg benchmarks, single-threaded or not. The peer's constructor sets up the
// graph and converts the photo to the wanted pixel format, so neither is part of the figure. ok()
// has to be tested before run(), which uses the prepared frame without checking for it.
void ffmpeg(benchmark::State& state, lutbench::FfmpegPeer::Format format, const char* interpolation, int threads) {
  const imaging::Image photo = lutbench::photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  lutbench::FfmpegPeer peer(cubeFile(), photo, format, interpolation, threads);
  if (!peer.ok()) {
    state.SkipWithError("ffmpeg filter graph could not be configured");
    return;
  }
  for (auto _ : state) peer.run();
  reportPerMegapixel(state, static_cast<double>(photo->pixelWidth()) * photo->pixelHeight());
}

void BM_Kernel_ffmpeg_gbrpf32_tetrahedral(benchmark::State& state) {
  ffmpeg(state, lutbench::FfmpegPeer::Format::planarFloat, "tetrahedral", 1);
}
void BM_Kernel_ffmpeg_rgba_trilinear(benchmark::State& state) {
  ffmpeg(state, lutbench::FfmpegPeer::Format::packedRGBA, "trilinear", 1);
}

void BM_Kernel_memcpy(benchmark::State& state) {
  const imaging::Image photo = lutbench::photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<std::uint8_t> out = outputFor(photo);
  for (auto _ : state) {
    std::memcpy(out.data(), photo->pixels()->bytes.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied bytes as read by someone, so that it cannot drop the
    // copy.
    benchmark::ClobberMemory();
  }
  reportPerMegapixel(state, static_cast<double>(out.size() / 4));
}

// The threads a pool render of range(2) threads gets: the pool has one worker per processor
// beyond the caller's, and more threads than processors are not made.
double renderThreads(const benchmark::State& state) {
  return static_cast<double>(
      std::min<std::size_t>(static_cast<std::size_t>(state.range(2)), imaging::WorkerPool::shared().workers() + 1));
}

// body(begin, end) over `rows` rows on at most range(2) threads of the shared pool, in parts of
// 16 rows as the rendering context splits a render.
template <typename Body>
void overRows(const benchmark::State& state, std::size_t rows, const Body& body) {
  imaging::WorkerPool::shared().parallelFor(rows, 16, body, static_cast<std::size_t>(state.range(2)));
}

// Ours through the rendering context, which splits large renders over the worker pool, with at
// most range(2) threads on one render. Each render makes a new picture, as a user's call does.
void BM_Threaded_ours_context(benchmark::State& state) {
  const imaging::Image photo = lutbench::photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto context = imaging::CIContext::make({.maxThreads = static_cast<std::size_t>(state.range(2))});
  auto* bytes = static_cast<float*>(std::malloc(lutfilter::kCubeBytes));
  std::memcpy(bytes, lutbench::lookCube().data(), lutfilter::kCubeBytes);
  auto data = foundation::Data::withBytesNoCopy(bytes, lutfilter::kCubeBytes, true);
  auto filter = imaging::CIFilter::filterWithName("CIColorCube");
  filter->setValue(foundation::Value(std::static_pointer_cast<foundation::Object>(data)), "inputCubeData");
  filter->setValue(foundation::Value(64), "inputCubeDimension");
  filter->setValue(imaging::toValue(imaging::CIImage::withImage(photo)), imaging::kCIInputImageKey);
  const imaging::CIImageRef output = filter->outputImage();
  for (auto _ : state) benchmark::DoNotOptimize(context->createCGImage(output, output->extent()));
  reportPerMegapixel(state, static_cast<double>(photo->pixelWidth()) * photo->pixelHeight());
  state.counters["threads"] = renderThreads(state);
}

void BM_Threaded_ours_reused_target(benchmark::State& state) {
  const imaging::Image photo = lutbench::photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto kernel = ColorCubeKernel::make(lutbench::lookCube().data(), 64);
  std::vector<std::uint8_t> out = outputFor(photo);
  const std::size_t rowPixels = static_cast<std::size_t>(photo->pixelWidth());
  const std::uint8_t* in = photo->pixels()->bytes.data();
  for (auto _ : state) {
    overRows(state, static_cast<std::size_t>(photo->pixelHeight()), [&](std::size_t begin, std::size_t end) {
      kernel->apply(in + begin * rowPixels * 4, out.data() + begin * rowPixels * 4, (end - begin) * rowPixels);
    });
    benchmark::DoNotOptimize(out.data());
  }
  reportPerMegapixel(state, static_cast<double>(out.size() / 4));
  state.counters["threads"] = renderThreads(state);
}

void BM_Threaded_fresh_picture(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  for (auto _ : state) {
    auto out = std::make_shared<imaging::PixelBuffer>(width, height, imaging::PixelBuffer::Uninitialized{});
    overRows(state, static_cast<std::size_t>(height), [&](std::size_t begin, std::size_t end) {
      std::memset(out->bytes.data() + begin * rowBytes, 0x80, (end - begin) * rowBytes);
    });
    benchmark::DoNotOptimize(out->bytes.data());
  }
  reportPerMegapixel(state, static_cast<double>(width) * height);
  state.counters["threads"] = renderThreads(state);
}

void BM_Threaded_copy_reused(benchmark::State& state) {
  const imaging::Image photo = lutbench::photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<std::uint8_t> out = outputFor(photo);
  const std::size_t rowBytes = static_cast<std::size_t>(photo->pixelWidth()) * 4;
  const std::uint8_t* in = photo->pixels()->bytes.data();
  for (auto _ : state) {
    overRows(state, static_cast<std::size_t>(photo->pixelHeight()), [&](std::size_t begin, std::size_t end) {
      std::memcpy(out.data() + begin * rowBytes, in + begin * rowBytes, (end - begin) * rowBytes);
    });
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  reportPerMegapixel(state, static_cast<double>(out.size() / 4));
  state.counters["threads"] = renderThreads(state);
}

// ffmpeg's fastest form (planar float, tetrahedral: its vector loop) on range(2) threads.
void BM_Threaded_ffmpeg_gbrpf32_tetrahedral(benchmark::State& state) {
  ffmpeg(state, lutbench::FfmpegPeer::Format::planarFloat, "tetrahedral", static_cast<int>(state.range(2)));
}

// Registers 4000 x 3000 at five thread counts; the third argument is what the benchmarks read as
// range(2). Real time is needed here: by default the library counts the calling thread's CPU time,
// which misses the work done by other threads and would make both the time and the ms/MP rate look
// too low.
void threads(benchmark::internal::Benchmark* b) {
  for (int n : {1, 2, 4, 8, 16}) b->Args({4000, 3000, n});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The argument is the zlib level. Encoding happens once before the loop, so only decoding from
// memory is timed, and the KB counter shows the file size each level pays for that speed.
void BM_LutDecode_png(benchmark::State& state) {
  const auto png = imaging::encodePNG(*lutbench::lookLut(), static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(imaging::decodeImageData(*png));
  state.counters["KB"] = static_cast<double>(png->size()) / 1024.0;
}

// A bundle holding the look as film3.png at the zlib level make-assets uses for LUTs.
struct LookBundle {
  LookBundle() {
    dir = lutbench::scratchDirectory() / "looks.bundle";
    std::filesystem::create_directories(dir);
    // The 54 looks' files, each the benchmark's LUT: what a call costs depends on the file's
    // size and form, not on its colours.
    const auto png = imaging::encodePNG(*lutbench::lookLut(), kLevel);
    for (int n = 0; n < lutfilter::kLookCount; ++n) {
      std::ofstream(dir / lutfilter::lookName(n), std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(dir));
  }
  static constexpr int kLevel = 0;  // as make-assets stores the LUT images
  std::filesystem::path dir;
};

// The static makes the first call write and install the bundle and later calls do nothing.
// Benchmarks that look up film3.png by name must call this first.
void useLookBundle() { static LookBundle bundle; }

void BM_Look_whole_call(benchmark::State& state) {
  useLookBundle();
  const imaging::Image photo = lutbench::photo(612, 612);
  foundation::LogCapture quiet;
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CIFilterLut::shared()->metodoFiltroSemplice(lutfilter::lookName(n++ % lutfilter::kLookCount), photo));
    quiet.clear();
  }
  reportPerMegapixel(state, 612.0 * 612.0);
}

void BM_Look_whole_call_one_look(benchmark::State& state) {
  useLookBundle();
  const imaging::Image photo = lutbench::photo(612, 612);
  foundation::LogCapture quiet;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CIFilterLut::shared()->metodoFiltroSemplice("film3.png", photo));
    quiet.clear();
  }
  reportPerMegapixel(state, 612.0 * 612.0);
}

void BM_Look_step1_decode_lut(benchmark::State& state) {
  useLookBundle();
  for (auto _ : state) benchmark::DoNotOptimize(imaging::imageNamed("film3.png"));
}

// The LUT is loaded ahead of the loop, which leaves only the extraction of its bytes in the
// timing.
void BM_Look_step2_pixel_data(benchmark::State& state) {
  useLookBundle();
  const imaging::Image lut = imaging::imageNamed("film3.png");
  for (auto _ : state) benchmark::DoNotOptimize(CIFilterLut::shared()->metodoPixelDataFromImage(lut));
}

void BM_Look_step3_fill_cube(benchmark::State& state) {
  useLookBundle();
  const imaging::PixelBytes bytes = CIFilterLut::shared()->metodoPixelDataFromImage(imaging::imageNamed("film3.png"));
  std::vector<float> cube(lutfilter::kCubeEntries * 4);
  for (auto _ : state) {
    lutfilter::fillCube({512, 512}, bytes.data(), cube.data());
    benchmark::DoNotOptimize(cube.data());
  }
}

// A new kernel is made and dropped on each pass, so the time covers its destruction as well.
void BM_Look_step4_kernel_table(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ColorCubeKernel::make(lutbench::lookCube().data(), 64));
}

// The kernel alone, into a new picture as the rendering context makes it (left unwritten until
// the kernel writes every byte).
void BM_Look_step5_render(benchmark::State& state) {
  const imaging::Image photo = lutbench::photo(612, 612);
  const auto kernel = ColorCubeKernel::make(lutbench::lookCube().data(), 64);
  for (auto _ : state) {
    auto out = std::make_shared<imaging::PixelBuffer>(612, 612, imaging::PixelBuffer::Uninitialized{});
    kernel->apply(photo->pixels()->bytes.data(), out->bytes.data(), 612 * 612);
    benchmark::DoNotOptimize(imaging::UIImage::withPixels(std::move(out)));
  }
  reportPerMegapixel(state, 612.0 * 612.0);
}

// The sizes differ widely in memory use: at 4 bytes a pixel, one buffer is 256 KiB at 256 x 256,
// about 1.5 MB at 612 x 612 and 48 MB at 4000 x 3000.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({612, 612})->Args({256, 256})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Kernel_ours_avx2)->Apply(sizes);
BENCHMARK(BM_Kernel_ours_sse41)->Apply(sizes);
BENCHMARK(BM_Kernel_ours_portable)->Apply(sizes);
BENCHMARK(BM_Kernel_ocio)->Apply(sizes);
BENCHMARK(BM_Kernel_ffmpeg_gbrpf32_tetrahedral)->Apply(sizes);
BENCHMARK(BM_Kernel_ffmpeg_rgba_trilinear)->Apply(sizes);
BENCHMARK(BM_Kernel_memcpy)->Apply(sizes);
BENCHMARK(BM_Threaded_ours_context)->Apply(threads);
BENCHMARK(BM_Threaded_ffmpeg_gbrpf32_tetrahedral)->Apply(threads);
BENCHMARK(BM_Threaded_ours_reused_target)->Apply(threads);
BENCHMARK(BM_Threaded_fresh_picture)->Apply(threads);
BENCHMARK(BM_Threaded_copy_reused)->Apply(threads);
BENCHMARK(BM_LutDecode_png)->Arg(0)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Look_whole_call)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Look_whole_call_one_look)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Look_step1_decode_lut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Look_step2_pixel_data)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Look_step3_fill_cube)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Look_step4_kernel_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Look_step5_render)->Unit(benchmark::kMillisecond);
