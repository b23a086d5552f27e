/*
 * Builds the inputs the benchmarks share, each on first use, and hands the same ones out
 * afterwards. The cube is computed from the LUT picture's own pixels, so both describe one look.
 * Photos are decoded once per size and kept for the life of the process, which keeps decoding out
 * of later requests for that size.
 */
#include "bench_images.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vips/vips8>

#include "LUTFilter/LutGeometry.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Codecs.h"

namespace lutbench {

namespace {

// Clamps before the cast because the look's gains can pass 1: 1.05 would round to 268 and wrap to
// 12 in a byte, where the clamp gives 255.
std::uint8_t curve(double v) { return static_cast<std::uint8_t>(std::lround(255.0 * std::clamp(v, 0.0, 1.0))); }

// Tried in order; the first file that exists is used for every size.
const char* const kPhotoCandidates[] = {
    "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg",
    "/usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg",
    "/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg",
};

}  // namespace

imaging::Image lookLut() {
  static const imaging::Image lut = [] {
    auto pixels = std::make_shared<imaging::PixelBuffer>(512, 512);
    for (int py = 0; py < 512; ++py) {
      for (int px = 0; px < 512; ++px) {
        // The picture is 8 x 8 tiles of 64 x 64 pixels, blue choosing the tile, red running across
        // it and green down. Pixel (130, 70) is in tile 1 * 8 + 2 = 10, so r = 2/63, g = 6/63, b =
        // 10/63.
        const int t = (py / 64) * 8 + px / 64;
        const double r = (px % 64) / 63.0, g = (py % 64) / 63.0, b = t / 63.0;
        const double luma = 0.3 * r + 0.59 * g + 0.11 * b;
        std::uint8_t* p = pixels->row(py) + 4 * px;
        p[0] = curve(std::pow(0.8 * r + 0.2 * luma, 0.85) * 1.05);
        p[1] = curve(0.1 + 0.85 * (0.7 * g + 0.3 * luma));
        p[2] = curve(std::pow(0.6 * b + 0.4 * luma, 1.2) * 0.9 + 0.05);
        p[3] = 255;
      }
    }
    return imaging::UIImage::withPixels(pixels);
  }();
  return lut;
}

const std::vector<float>& lookCube() {
  static const std::vector<float> cube = [] {
    const imaging::PixelBuffer& pixels = *lookLut()->pixels();
    // The cube builder reads alpha, blue, green, red bytes, as the bitmap context lays them.
    std::vector<std::uint8_t> abgr(pixels.bytes.size());
    for (std::size_t i = 0; i < abgr.size(); i += 4) {
      // Reverses each pixel's four bytes: c = 0 takes the alpha at i + 3, c = 3 the red at i.
      for (int c = 0; c < 4; ++c)
        abgr[i + static_cast<std::size_t>(c)] = pixels.bytes[i + 3 - static_cast<std::size_t>(c)];
    }
    std::vector<float> out(lutfilter::kCubeEntries * 4);
    lutfilter::fillCube({512, 512}, abgr.data(), out.data());
    return out;
  }();
  return cube;
}

imaging::Image photo(int width, int height) {
  static foundation::Mutex mutex;
  static std::map<std::pair<int, int>, imaging::Image> made GUARDED_BY(mutex);
  // Held through the decode, so a second caller for the same size waits and then finds the picture
  // made.
  foundation::MutexLock lock(mutex);
  // Inserts an empty entry for a new size; if the decode throws, it stays empty and the next call
  // tries again.
  auto& image = made[{width, height}];
  if (image) return image;
  for (const char* file : kPhotoCandidates) {
    if (!std::filesystem::exists(file)) continue;
    vips::VImage scaled = vips::VImage::thumbnail(file, width,
                                                  vips::VImage::option()
                                                      ->set("height", height)
                                                      ->set("crop", VIPS_INTERESTING_CENTRE)
                                                      ->set("size", VIPS_SIZE_FORCE));
    // Drops a source's alpha so that the opaque band joined next is the fourth, not a fifth.
    if (scaled.bands() == 4) scaled = scaled.extract_band(0, vips::VImage::option()->set("n", 3));
    scaled = scaled.bandjoin(255).cast(VIPS_FORMAT_UCHAR);
    std::size_t size = 0;
    // libvips hands over a buffer the caller owns, released with g_free after the copy.
    void* memory = scaled.write_to_memory(&size);
    auto pixels = std::make_shared<imaging::PixelBuffer>(scaled.width(), scaled.height());
    std::memcpy(pixels->bytes.data(), memory, std::min(size, pixels->bytes.size()));
    g_free(memory);
    image = imaging::UIImage::withPixels(pixels);
    return image;
  }
  throw std::runtime_error("no photograph found under /usr/share/backgrounds");
}

namespace {

// A folder of the process's own, removed with everything in it when the process ends normally.
struct ScratchDirectory {
  // The process id keeps benchmarks running at the same time out of each other's folders.
  ScratchDirectory() : path(std::filesystem::temp_directory_path() / ("lut-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchDirectory() {
    // With an error code remove_all reports a failure instead of throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

std::filesystem::path scratchDirectory() {
  static const ScratchDirectory dir;
  return dir.path;
}

}  // namespace lutbench
