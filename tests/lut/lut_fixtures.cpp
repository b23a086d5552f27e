/*
 * Makes the pictures and bundles the LUT tests run on, so that no image files need to be stored.
 * LUT images and photos both go through makeImage, which asks a callback for every pixel: makeLut
 * turns pixel positions into cube indices for a look, and makePhoto adds seeded noise to
 * gradients. A TempBundle replaces the process-wide main bundle and restores the earlier one when
 * destroyed, so nested bundles must end in reverse order of creation.
 */
#include "lut/lut_fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

#include "imaging/Codecs.h"

namespace lutfix {

namespace {

// Spreads 0..63 over 0..255: 21 gives 85, 63 gives 255, and 10 gives 40.48, stored as 40.
std::uint8_t scaled(int index) { return static_cast<std::uint8_t>(std::lround(index * 255.0 / 63.0)); }

}  // namespace

Rgba identityLook(int x, int y, int t) { return {scaled(x), scaled(y), scaled(t), 255}; }

Rgba warmLook(int x, int y, int t) {
  // An exponent below 1 lifts the middle of the range and keeps both ends: index 31 gives about
  // 0.61 instead of 0.49.
  const auto bend = [](int index) { return std::pow(index / 63.0, 0.7); };
  return {static_cast<std::uint8_t>(std::lround(255 * bend(y))),
          static_cast<std::uint8_t>(std::lround(200 * bend(t) + 30)),
          static_cast<std::uint8_t>(std::lround(255 * (1 - bend(x)))), 255};
}

imaging::Image makeImage(int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
  auto buffer = std::make_shared<imaging::PixelBuffer>(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      std::copy(p.begin(), p.end(), buffer->row(y) + 4 * x);
    }
  }
  return imaging::UIImage::withPixels(buffer);
}

// tilesAcross must divide 64, or the integer division loses tiles. With 8 across, pixel (130, 70)
// lies in tile 1 * 8 + 2 = 10 at x 2, y 6.
imaging::Image makeLut(int tilesAcross, const LookFunction& look) {
  const int down = 64 / tilesAcross;
  return makeImage(64 * tilesAcross, 64 * down, [&](int px, int py) {
    const int t = (py / 64) * tilesAcross + px / 64;
    return look(px % 64, py % 64, t);
  });
}

imaging::Image makePhoto(int width, int height, bool withAlpha, std::uint32_t seed) {
  // Seeded anew on each call, and makeImage visits pixels in a fixed order, so equal arguments
  // give equal photos.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-12, 12);
  return makeImage(width, height, [&](int x, int y) {
    const auto channel = [&](double v) {
      return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v) + noise(random), 0, 255));
    };
    Rgba p{channel(255.0 * x / width), channel(255.0 * y / height), channel(128 + 100 * std::sin((x + y) * 0.05)), 255};
    if (withAlpha && (x + y) % 3 != 0) {
      const std::uint8_t a = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
      // Rounds to nearest and never exceeds the alpha: a colour of 255 becomes exactly a.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
      p[3] = a;
    }
    return p;
  });
}

Rgba referenceMap(const std::vector<float>& cube, int n, const Rgba& pixel) {
  const double a = pixel[3] / 255.0;
  if (pixel[3] == 0) return {0, 0, 0, 0};
  double position[3];
  int lower[3];
  double fraction[3];
  for (int c = 0; c < 3; ++c) {
    position[c] = std::min(1.0, pixel[c] / 255.0 / a) * (n - 1);
    // Capped at n - 2 so that the upper neighbour exists. With n = 64, full red has position 63,
    // lower 62 and fraction 1.
    lower[c] = std::min(static_cast<int>(position[c]), n - 2);
    fraction[c] = position[c] - lower[c];
  }
  Rgba out{0, 0, 0, pixel[3]};
  for (int c = 0; c < 3; ++c) {
    double value = 0;
    // The three bits of corner pick the lower or upper neighbour in red, green and blue; the eight
    // weights add up to 1.
    for (int corner = 0; corner < 8; ++corner) {
      const int dr = corner & 1, dg = (corner >> 1) & 1, db = (corner >> 2) & 1;
      const double weight = (dr ? fraction[0] : 1 - fraction[0]) * (dg ? fraction[1] : 1 - fraction[1]) *
                            (db ? fraction[2] : 1 - fraction[2]);
      const std::size_t index = static_cast<std::size_t>((lower[2] + db) * n * n + (lower[1] + dg) * n + lower[0] + dr);
      value += weight * cube[4 * index + static_cast<std::size_t>(c)];
    }
    out[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * a * 255.0));
  }
  return out;
}

void writePng(const std::filesystem::path& file, const imaging::Image& image) {
  auto png = imaging::encodePNG(*image, 1);
  if (!png) throw std::runtime_error("cannot encode fixture " + file.string() + ": " + png.error().message);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

TempBundle::TempBundle() : previous_(foundation::Bundle::main()) {
  static std::atomic<int> counter{0};
  // The process id separates parallel test programs, the counter separates bundles within one.
  path_ = std::filesystem::temp_directory_path() /
          ("lut-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".bundle");
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(path_));
}

TempBundle::~TempBundle() {
  // Restored before the directory goes, so the main bundle does not point at deleted files. The
  // error code form of remove_all keeps the destructor from throwing.
  foundation::Bundle::setMain(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempBundle::addFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
}

int maxDifference(const imaging::Image& a, const imaging::Image& b) {
  // 255 is the largest difference two bytes can have, so a size mismatch fails any tighter
  // tolerance.
  if (a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) return 255;
  if (a->isEmpty()) return 0;
  int worst = 0;
  const auto& x = a->pixels()->bytes;
  const auto& y = b->pixels()->bytes;
  for (std::size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::abs(int{x[i]} - int{y[i]}));
  return worst;
}

}  // namespace lutfix
