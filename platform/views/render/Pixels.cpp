#include "views/render/Pixels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "views/render/Clones.h"

namespace views::paint {

namespace {
// Red and blue trade places in each 32-bit pixel; `in` and `out` may be the same row. Built
// for AVX2 too, picked at load time where the processor has it.
VELORA_AVX2_CLONES void swapRow(const std::uint8_t* in, std::uint8_t* out, int width) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t p;
    std::memcpy(&p, in + 4 * x, 4);
    p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    std::memcpy(out + 4 * x, &p, 4);
  }
}
// The bitwise and of `count` 32-bit words (any alignment).
VELORA_AVX2_CLONES std::uint32_t andOfWords(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t all = ~0u;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t w;
    std::memcpy(&w, bytes + 4 * i, 4);
    all &= w;
  }
  return all;
}
}  // namespace

bool isOpaque(const imaging::PixelBuffer& pixels, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, pixels.width), y1 = std::min(y1, pixels.height);
  if (x1 <= x0 || y1 <= y0 || pixels.bytes.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return false;
  }
  const std::size_t words = static_cast<std::size_t>(x1 - x0);
  for (int y = y0; y < y1; ++y) {
    if ((andOfWords(pixels.row(y) + static_cast<std::size_t>(x0) * 4, words) >> 24) != 0xFFu) return false;
  }
  return true;
}

static_assert(std::endian::native == std::endian::little, "Cairo's ARGB32 words are read as BGRA bytes");

cairo_surface_t* surfaceFor(const imaging::UIImage& image) {
  const auto& pixels = image.pixels();
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return nullptr;
  // Every byte is written below, so the surface's memory is not cleared first; the surface
  // frees it when destroyed.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixels->width);
  auto* data = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(stride) * pixels->height));
  if (!data) return nullptr;
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, pixels->width, pixels->height, stride);
  static cairo_user_data_key_t owner;
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &owner, data, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    std::free(data);
    return nullptr;
  }
  for (int y = 0; y < pixels->height; ++y) {
    swapRow(pixels->row(y), data + static_cast<std::size_t>(y) * stride, pixels->width);
  }
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_surface_t* tradedSurfaceFor(const imaging::UIImage& image) {
  const auto& pixels = image.pixels();
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return nullptr;
  // Rows of 4-byte pixels are always a stride Cairo accepts for ARGB32.
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(const_cast<unsigned char*>(pixels->bytes.data()), CAIRO_FORMAT_ARGB32,
                                          pixels->width, pixels->height, pixels->width * 4);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

void setTradedSource(cairo_t* cr, const RGBA& c) { cairo_set_source_rgba(cr, c.blue, c.green, c.red, c.alpha); }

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
