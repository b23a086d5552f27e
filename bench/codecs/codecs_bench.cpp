// Decoding a 512 x 512 LUT PNG (done on every filter call) at the zlib levels the asset tool
// could write, through decodeImageData and, side by side, through a bare libvips load into
// memory (the floor: no colour handling, no premultiply, no copy into the platform image).
// Then a photo fitted into 640 x 640 as import makes its derivative, through decodeImageData
// (libjpeg-turbo's DCT scaling and an area reduction), against libvips' thumbnail of the same
// bytes (shrink-on-load and a Lanczos reduction: what `vipsthumbnail -s 640` decodes), for a
// progressive and a baseline demo photo (lomiri-wallpapers-16.04).
// Run: build/bin/codecs_bench (the CPU column is the process's CPU time, worker threads included)
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <fstream>
#include <iterator>

#include "ColorTransforms.h"
#include "LookLut.h"
#include "foundation/Owned.h"
#include "imaging/Codecs.h"

namespace {

std::vector<std::uint8_t> lutPNG(int compression) {
  assets::Look look;
  look.temperature = 0.25;
  look.contrast = 0.2;
  look.saturation = 0.9;
  look.shadows = {190, 0.15};
  imaging::Image lut = assets::renderLookLut(assets::lookTransforms(look));
  return *imaging::encodePNG(*lut, compression);
}

void BM_DecodeImageData(benchmark::State& state) {
  const auto png = lutPNG(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto image = imaging::decodeImageData(png);
    benchmark::DoNotOptimize(image);
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
  state.SetItemsProcessed(state.iterations() * 512 * 512);
}

void BM_BareVipsLoad(benchmark::State& state) {
  const auto png = lutPNG(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto image = foundation::Owned<VipsImage>::adopt(
        vips_image_new_from_buffer(png.data(), png.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image.get(), &size);
    benchmark::DoNotOptimize(memory);
    g_free(memory);
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
  state.SetItemsProcessed(state.iterations() * 512 * 512);
}

// The demo photos: 0 a 16 MP progressive JPEG, 1 an 8 MP baseline one.
const std::vector<std::uint8_t>& photo(int which) {
  static const std::vector<std::uint8_t> photos[2] = {
      [] {
        std::ifstream in("/usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg", std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      }(),
      [] {
        std::ifstream in("/usr/share/backgrounds/umang_by_Abhishek_Mudgal.jpg", std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      }()};
  return photos[which];
}

void BM_DecodeFitted640(benchmark::State& state) {
  const auto& jpeg = photo(static_cast<int>(state.range(0)));
  if (jpeg.empty()) return state.SkipWithError("no demo photo (install lomiri-wallpapers-16.04)");
  for (auto _ : state) {
    auto image = imaging::decodeImageData(jpeg, {.fitWidth = 640, .fitHeight = 640});
    if (!image) state.SkipWithError(image.error().message.c_str());
    benchmark::DoNotOptimize(image);
  }
}

void BM_VipsThumbnail640(benchmark::State& state) {
  const auto& jpeg = photo(static_cast<int>(state.range(0)));
  if (jpeg.empty()) return state.SkipWithError("no demo photo (install lomiri-wallpapers-16.04)");
  for (auto _ : state) {
    VipsImage* made = nullptr;
    if (vips_thumbnail_buffer(const_cast<std::uint8_t*>(jpeg.data()), jpeg.size(), &made, 640, "height", 640,
                              nullptr) != 0)
      return state.SkipWithError("vips_thumbnail_buffer failed");
    auto thumbnail = foundation::Owned<VipsImage>::adopt(made);
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(thumbnail.get(), &size);
    benchmark::DoNotOptimize(memory);
    g_free(memory);
  }
}

void BM_EncodeLutPNG(benchmark::State& state) {
  assets::Look look;
  look.contrast = 0.2;
  imaging::Image lut = assets::renderLookLut(assets::lookTransforms(look));
  for (auto _ : state) {
    auto png = imaging::encodePNG(*lut, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(png);
  }
}

// libvips decodes on its own worker thread, so CPU time is taken over the whole process.
BENCHMARK(BM_DecodeImageData)
    ->ArgName("compression")
    ->Arg(0)
    ->Arg(1)
    ->Arg(6)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareVipsLoad)
    ->ArgName("compression")
    ->Arg(0)
    ->Arg(1)
    ->Arg(6)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeLutPNG)
    ->ArgName("compression")
    ->Arg(0)
    ->Arg(1)
    ->Arg(6)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_DecodeFitted640)->ArgName("photo")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsThumbnail640)
    ->ArgName("photo")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
