#include "views/render/Pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace views::paint {

void cutCorners(imaging::PixelBuffer& pixels, double radius) {
  const int w = pixels.width, h = pixels.height;
  radius = std::clamp(radius, 0.0, std::min(w, h) / 2.0);
  if (radius <= 0) return;
  const int extent = static_cast<int>(std::ceil(radius));
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  for (int dy = 0; dy < extent; ++dy) {
    // The first `clear` pixels of the row lie a pixel or more outside the outline (one short
    // of where the distance from the circle's centre reaches radius + 0.5, so that rounding
    // cannot matter): cleared outright, the rest by coverage.
    const double fy = radius - (dy + 0.5), oy = std::max(fy, 0.0), far = radius + 0.5;
    const int clear =
        oy >= far ? extent
                  : std::clamp(static_cast<int>(std::floor(radius - 0.5 - std::sqrt(far * far - oy * oy))), 0, extent);
    for (int y : {dy, h - 1 - dy}) {
      std::memset(pixels.row(y), 0, static_cast<std::size_t>(clear) * 4);
      std::memset(pixels.row(y) + rowBytes - static_cast<std::size_t>(clear) * 4, 0,
                  static_cast<std::size_t>(clear) * 4);
    }
    for (int dx = clear; dx < extent; ++dx) {
      // Distance of the pixel's centre from the corner circle's centre, in pixels.
      const double fx = radius - (dx + 0.5);
      // Along a row the distance only falls: past the first pixel inside, all are inside.
      if (fx <= 0 && fy <= 0) break;
      const double ox = std::max(fx, 0.0);
      const double outside = std::sqrt(ox * ox + oy * oy) - radius + 0.5;
      if (outside <= 0) break;
      const unsigned keep = outside >= 1 ? 0u : static_cast<unsigned>(std::lround((1 - outside) * 256));
      for (auto [x, y] : {std::pair{dx, dy}, {w - 1 - dx, dy}, {dx, h - 1 - dy}, {w - 1 - dx, h - 1 - dy}}) {
        std::uint8_t* p = pixels.row(y) + static_cast<std::size_t>(x) * 4;
        for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>((p[c] * keep) >> 8);
      }
    }
  }
}

void tintMonochrome(imaging::PixelBuffer& pixels) {
  std::uint8_t* p = pixels.bytes.data();
  const std::size_t n = pixels.bytes.size() / 4;
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    // Premultiplied components: their luminance is already luminance x alpha.
    unsigned lum = (54u * p[0] + 183u * p[1] + 19u * p[2] + 128u) >> 8;
    if (lum > p[3]) lum = p[3];
    std::memset(p, static_cast<int>(lum), 4);
  }
}

}  // namespace views::paint
