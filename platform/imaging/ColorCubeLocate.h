#pragma once
// Shared by the kernel loops: where a pixel that is not opaque falls in the cube. Opaque
// pixels read the same from the kernel's per-channel tables. Internal to the kernel files.
#include <algorithm>
#include <cstdint>

#include "imaging/ColorCubeKernel.h"

namespace imaging::colorcube {

// A pixel's place in the cube: the index of its lower corner entry and its Q15 fractions
// along red, green and blue, plus the Q15 factor that premultiplies the result again.
struct Location {
  std::uint32_t base;
  std::uint16_t red, green, blue, premultiply;
};

// REQUIRES: pixel[3] < 255.
inline Location locateTranslucent(const ColorCubeKernel& kernel, const std::uint8_t* pixel) {
  const unsigned r = pixel[0], g = pixel[1], b = pixel[2], a = pixel[3];
  // Un-premultiplied position c * (n - 1) / a in Q15, clamped to the cube (a colour above its
  // alpha is out of range and taken as full).
  const std::uint64_t reciprocal = kernel.reciprocal()[a];
  const std::uint32_t top = kernel.maxPosition();
  const auto position = [&](unsigned c) { return std::min(static_cast<std::uint32_t>((c * reciprocal) >> 16), top); };
  const std::uint32_t pr = position(r), pg = position(g), pb = position(b);
  const std::uint32_t n = static_cast<std::uint32_t>(kernel.dimension());
  return {(pr >> 15) + (pg >> 15) * n + (pb >> 15) * n * n, static_cast<std::uint16_t>(pr & 0x7FFF),
          static_cast<std::uint16_t>(pg & 0x7FFF), static_cast<std::uint16_t>(pb & 0x7FFF), kernel.premultiply()[a]};
}

inline std::uint32_t opaqueBase(const ColorCubeKernel& kernel, const std::uint8_t* pixel) {
  return kernel.opaqueOffset(0)[pixel[0]] + kernel.opaqueOffset(1)[pixel[1]] + kernel.opaqueOffset(2)[pixel[2]];
}

// The four Q15 fields in one word, red in the low 16 bits, for the vector loops to spread.
inline std::uint64_t packFractions(const Location& at) {
  return std::uint64_t{at.red} | std::uint64_t{at.green} << 16 | std::uint64_t{at.blue} << 32 |
         std::uint64_t{at.premultiply} << 48;
}

}  // namespace imaging::colorcube
