#include "graphics/Opacity.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/Clones.h"

namespace graphics {

namespace {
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
  // Alpha is the fourth byte of each pixel: the top byte of a little-endian word.
  for (int y = y0; y < y1; ++y) {
    if ((andOfWords(pixels.row(y) + static_cast<std::size_t>(x0) * 4, words) >> 24) != 0xFFu) return false;
  }
  return true;
}

bool isOpaque(const imaging::PixelBuffer& pixels) { return isOpaque(pixels, 0, 0, pixels.width, pixels.height); }

}  // namespace graphics
